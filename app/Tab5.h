#pragma once

#include <memory>
#include <string>

#include "app/TabPage.h"
#include "platform/core/Texture.h"
#include "platform/http/HttpRequest.h"

namespace net {
struct ApiRequest;
}

namespace platform {
class Label;
class MenuItem;
class Sprite;
}  // namespace platform

namespace app {

// The account page: the user's WeChat head picture and nickname, the study time the server
// has counted, links to the service agreement and the privacy policy, logout and account
// cancellation. The profile and the picture are asked for whenever the tab container is
// built; what they bring is shown by a 0.1 s tick.
class Tab5 : public TabPage {
  public:
    static constexpr int kAgreementTag = 52;
    static constexpr int kPolicyTag = 53;
    static constexpr int kLogoutTag = 54;
    static constexpr int kCancelTag = 55;
    static constexpr int kDialogZ = 201;
    static constexpr float kTick = 0.1f;
    // Ends in one ASCII space; the minutes and "分钟" follow.
    static constexpr const char* kStudyPrefix = "累计学习： ";

    explicit Tab5(MainTab& tabs);
    void onEnter() override;

    void PullMyData();

  private:
    void buttonCallBack(platform::MenuItem& sender);
    void onHttpRequestCompleted(const platform::HttpResponse& response);
    void onHttpRequestRptImg(const platform::HttpResponse& response);
    void tick();
    // Sends with the handler bound to this page, dropped once its scene is leaving.
    void send(net::ApiRequest request, void (Tab5::*handler)(const platform::HttpResponse&));

    platform::Node* content_ = nullptr;
    platform::Label* study_ = nullptr;
    platform::Size mine_;    // "background/mineBg.png", unscaled
    platform::Vec2 cardAt_;  // the user box's centre
    float cardHeight_ = 0;   // its unscaled height
    bool requested_ = false;
    int headReady_ = 0;
    int labelsChanged_ = 0;
    platform::SurfacePtr headPixels_;
    std::string studyText_;
};

}  // namespace app
