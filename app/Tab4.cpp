/*
 * Puts a paper picture and a text picture into one node and hands that node to a scroll area under
 * the title bar. The paper's scaled size sets the node's size and the height asked of the scroll
 * area.
 */
#include "app/Tab4.h"

#include "app/core/AppContext.h"
#include "platform/controls/ScrollView.h"
#include "platform/core/Resources.h"

namespace app {
namespace {

constexpr int kIntroScrollZ = 100;

}  // namespace

Tab4::Tab4(MainTab& tabs) : TabPage(tabs) {
    setName("introduction");
    platform::Resources& r = res();
    const float s = frame().s;
    const TopBar bar = addTopBar();
    addTitle(bar, "说明");

    // The paper and the text on it, in one layer that scrolls.
    auto content = platform::Node::create();
    content->setAnchorPoint({0, 0});
    platform::Sprite* paper = addFile(*content, r, "background/introBg.png", {{0, 0}, s});
    const platform::Size p = paper->contentSize();
    paper->setPosition(p.width * s * 0.5f, p.height * s * 0.5f);
    platform::Sprite* text = addFile(*content, r, "background/introduce.png", {{0, 0}, s, 1});
    text->setName("text");
    // Measured from the paper's bottom: a text 1000 high after scaling has its centre at 598, so
    // its lower edge is at 98.
    text->setPosition(p.width * s * 0.5f, text->contentSize().height * s * 0.598f);
    content->setContentSize({p.width * s, p.height * s});

    platform::ScrollView* view = addScrollArea(bar, p.height * s, kIntroScrollZ);
    view->setName("page");
    view->addContent(std::move(content));
}

}  // namespace app
