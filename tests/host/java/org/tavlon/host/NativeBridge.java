package org.tavlon.host;

/** The class whose native method receives the sign-in code from the host. */
public final class NativeBridge {
    public static native void onResp(String code);
}
