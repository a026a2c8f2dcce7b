/*
 * Shows groups of teaching videos under a header with two link buttons. The constructor builds the
 * fixed parts once: header, scroll area and the view for a failed read. The groups are rebuilt as
 * a whole from the controller's current state, once at the end of construction and again on each
 * changed signal. Data flows one way, from controller to widgets; the retry callback just asks the
 * controller to load again.
 */
#include "page/helper/helper_pane.h"

#include "iconfont/icon_font.h"
#include "widget/elided_label.h"
#include "widget/read_failed_view.h"
#include "widget/theme.h"
#include "constants/home_links.h"
#include "controller/helper/helper_controller.h"
#include "widget/flow_layout.h"
#include "page/helper/video_tile.h"
#include "platform/registry.h"
#include "widget/common_button.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace vantrel {

namespace {

QFont mediumFont(int size)
{
    QFont font = Theme::font(size);
    font.setWeight(QFont::Medium);
    return font;
}

} // namespace

HelperPane::HelperPane(QWidget *parent) : QWidget(parent)
{
    // The home page owns it (later showings reuse what was read).
    _controller = Registry::shared().findOrLease(_lease, {});

    auto *column = new QVBoxLayout(this);
    // The right margin keeps the list's scroll bar off the window's edge.
    column->setContentsMargins(0, 24, 20, 0);
    column->setSpacing(20);
    auto *header = new QHBoxLayout;
    header->setContentsMargins(30, 0, 30, 0);
    auto *title = new QLabel(QStringLiteral("使用教程"), this);
    title->setFont(mediumFont(18));
    header->addWidget(title);
    header->addStretch(1);
    const QString white = Theme::text().name();
    _manual = new CommonButton(QStringLiteral("功能手册"), new IconFont(IconNames::icon_question, 14, white),
                               [] { HomeLinks::open(HomeLinks::shared().functionManual()); });
    _service = new CommonButton(QStringLiteral("联系客服"), new IconFont(IconNames::kefu, 14, white),
                                [] { HomeLinks::open(HomeLinks::shared().customerService()); });
    header->addWidget(_manual);
    header->addSpacing(12);
    header->addWidget(_service);
    // The buttons were made without a parent; adding the header to the pane's column gives them to
    // the pane.
    column->addLayout(header);

    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *content = new QWidget;
    _scrollColumn = new QVBoxLayout(content);
    _scrollColumn->setContentsMargins(30, 0, 30, 0);
    // The stretch stays last, so short content sits at the top instead of being spread over the
    // height.
    _scrollColumn->addStretch(1);
    _failed = new ReadFailedView([this] {
        if (_controller)
            _controller->loadVideoList();
    });
    _failed->hide();
    _scrollColumn->insertWidget(0, _failed);
    scroll->setWidget(content);
    column->addWidget(scroll, 1);

    connect(_controller, &HelperController::changed, this, &HelperPane::_rebuildGroups);
    // The controller may already hold videos from an earlier showing, for which no signal would
    // come. This call needs _scrollColumn and _failed, so it must follow their creation.
    _rebuildGroups();
}

// Replaces the whole box of groups instead of comparing old with new, so no tile outlives the data
// it was made from by more than the pending deletion.
void HelperPane::_rebuildGroups()
{
    // Deletion waits for the event loop, so widgets of the old box are not destroyed while one of
    // their own events may still be running.
    if (_groupsBox)
        _groupsBox->deleteLater();
    _groupsBox = new QWidget;
    auto *groups = new QVBoxLayout(_groupsBox);
    groups->setContentsMargins(0, 0, 0, 0);
    groups->setSpacing(0);
    for (const HelperController::VideoGroup &group : _controller->groups()) {
        // A long group title is cut at the pane's width, never widens it.
        auto *title = new ElidedLabel(Qt::ElideRight, _groupsBox);
        title->setFont(mediumFont(15));
        title->setFullText(group.title);
        groups->addWidget(title);
        groups->addSpacing(16);
        auto *tiles = new QWidget(_groupsBox);
        auto *flow = new FlowLayout(30, 30, tiles);
        // Tiles are made inside their parent, and the flow layout arranges them with the spacings
        // given above.
        for (const TeachingVideo &video : group.videos)
            flow->addWidget(new VideoTile(video, tiles));
        groups->addWidget(tiles);
        groups->addSpacing(30);
    }
    // Index 0 puts the groups above the failure view and the stretch. The insertion also gives the
    // new box its parent.
    _scrollColumn->insertWidget(0, _groupsBox);
    // With no videos to show, a failed read shows as such, not as a blank page.
    _failed->setStatus(_controller->lastStatus());
    // Both conditions count: if a reload fails while two groups are still held, those groups stay
    // on show and the failure view stays hidden.
    _failed->setVisible(_controller->hasFailed() && _controller->groups().isEmpty());
}

} // namespace vantrel
