package org.tavlon.host;

import java.util.ArrayList;
import java.util.Collections;
import java.util.List;

/** Test double of the host activity: records every call the native side makes. */
public final class HostActivity {
    public static final List<String> calls = Collections.synchronizedList(new ArrayList<>());

    public static void WXLogin() { calls.add("WXLogin"); }

    public static void WXShareMsgToFriends(String text, String link, int scene) {
        calls.add("WXShareMsgToFriends|" + text + "|" + link + "|" + scene);
    }

    public static void marketComment() { calls.add("marketComment@" + Thread.currentThread().getName()); }

    public static void eixtMyProg() { calls.add("eixtMyProg"); }

    public static void failing() { throw new IllegalStateException("host failure"); }

    public static native void reShow();
}
