/*
 * Moves a sign-in from a server answer into the key-value store, where ServerApi reads it for
 * later requests, and blanks it on demand. acceptSignIn() writes nothing until the answer has
 * passed both checks, so a failed or refused refresh leaves the earlier sign-in in place.
 */
#include "net/SignIn.h"

namespace net {

SignIn readSignIn(const JsonView& user) {
    return SignIn{std::to_string(user.getInt("id")), user.getString("openid"),
                  user.getString("token"), user.getString("uname"), user.getString("headimg")};
}

void storeSignIn(platform::KeyValueStore& store, const SignIn& signIn) {
    store.setString(kKeyUid, signIn.uid);
    store.setString(kKeyOpenid, signIn.openid);
    store.setString(kKeyToken, signIn.token);
    store.setString(kKeyUname, signIn.uname);
    store.setString(kKeyHeadimg, signIn.headimg);
    store.setString(kKeyCurLayerPos, "0");
}

void forgetSignIn(platform::KeyValueStore& store) {
    // The keys are overwritten with empty text, not removed, and "curLayerPos" is left alone
    // because storeSignIn() resets it.
    for (std::string_view key : {kKeyOpenid, kKeyToken, kKeyUid, kKeyUname, kKeyHeadimg})
        store.setString(key, "");
    store.setString(kKeyLogout, "1");
}

SignInResult acceptSignIn(const platform::HttpResponse& response, platform::KeyValueStore& store,
                          bool clearLogout) {
    const Answer answer = Answer::read(response);
    if (!answer.delivered()) return SignInResult::NoAnswer;
    if (!answer.accepted()) return SignInResult::Refused;
    storeSignIn(store, readSignIn(answer["user"]));
    if (clearLogout) store.setString(kKeyLogout, "0");
    return SignInResult::SignedIn;
}

}  // namespace net
