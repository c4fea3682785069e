package org.tavlon.host;

import java.util.List;

/** Drives the JNI bridge both ways; exits non-zero on the first failed check. */
public final class HostBridgeTest {
    static native void installCallbacks();
    static native String runNativeCalls();
    static native String received();
    static native String callFromNativeThread();

    private static void check(boolean ok, String what) {
        if (!ok) {
            System.err.println("FAILED: " + what);
            System.exit(1);
        }
        System.out.println("ok: " + what);
    }

    public static void main(String[] args) throws Exception {
        System.loadLibrary("tavlon_jni_test");
        installCallbacks();

        String problem = runNativeCalls();
        check(problem.isEmpty(), "native calls: " + problem);
        List<String> calls = HostActivity.calls;
        check(calls.contains("WXLogin"), "WXLogin reached the host");
        check(calls.contains("WXShareMsgToFriends|象棋 \uD83D\uDE00 & =|http://x/?a=1&b=2|2"),
              "share arguments arrive intact, CJK and emoji included: " + calls);

        check(callFromNativeThread().isEmpty(), "a native thread can call the host");
        check(calls.stream().anyMatch(c -> c.startsWith("marketComment@")), "marketComment from a native thread");

        NativeBridge.onResp("code-一二三");
        Thread t = new Thread(() -> NativeBridge.onResp("code-from-thread"));
        t.start();
        t.join();
        NativeBridge.onResp(null);
        check(received().equals("code-一二三|code-from-thread||"), "onResp delivered, a null code as empty text: " + received());

        HostActivity.reShow();
        check(true, "reShow returns");
        System.out.println("all host bridge checks passed");
    }
}
