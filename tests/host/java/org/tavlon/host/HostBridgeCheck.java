package org.tavlon.host;

// The Java side of the host bridge round trip: the static methods the native code calls, the
// native callbacks the host calls, and a check that each crossing carried its values whole.
public final class HostBridgeCheck {
    static int logins = 0;
    static String sharedText = null;
    static String sharedLink = null;
    static int sharedScene = -1;
    static int exits = 0;

    static final String LOGIN_CODE = "code-棋-\uD83C\uDC04";

    public static void WXLogin() {
        logins++;
        // The real host answers from the WeChat callback; here at once, re-entering native code.
        onResp(LOGIN_CODE);
    }

    public static void WXShareMsgToFriends(String text, String link, int scene) {
        sharedText = text;
        sharedLink = link;
        sharedScene = scene;
    }

    public static void marketComment() {}

    public static void eixtMyProg() {
        exits++;
    }

    public static void fails() {
        throw new IllegalStateException("host method failed on purpose");
    }

    public static native void onResp(String code);
    public static native void reShow();
    // Runs the native side's checks; returns an empty string or what went wrong.
    static native String runNativeChecks();
    // The arguments the native callbacks received, joined by "|".
    static native String received();

    private static void expect(boolean ok, String what) {
        if (!ok) {
            System.err.println("FAILED: " + what);
            System.exit(1);
        }
    }

    public static void main(String[] args) {
        System.loadLibrary("tavlon_host_check");
        final String nativeResult = runNativeChecks();
        expect(nativeResult.isEmpty(), nativeResult);
        expect(logins == 2, "WXLogin ran " + logins + " times");
        expect("象棋学堂 \uD83C\uDC04 & 朋友".equals(sharedText), "share text " + sharedText);
        expect("https://tavlon.example/s?a=1&b=2".equals(sharedLink), "share link " + sharedLink);
        expect(sharedScene == 2, "share scene " + sharedScene);
        expect(exits == 1, "exit calls " + exits);

        onResp("from-java-线程");
        reShow();
        final String got = received();
        final String want = "onResp:" + LOGIN_CODE + "|onResp:" + LOGIN_CODE
                + "|onResp:from-java-线程|reShow:";
        expect(want.equals(got), "callbacks received " + got);
        System.out.println("host bridge round trip ok");
    }
}
