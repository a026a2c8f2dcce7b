#pragma once

#include "model/selected_project_setting_tag.h"
#include "page/photo/photo_tab_pane.h"

#include <QAbstractButton>
#include <QPointer>
#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;
class QStackedWidget;

namespace vantrel {

class SelectedController;

// A tag chip: the name, then in 50 % white the number of photos and, when
// asked and the tag has a limit above 0, "/" and the limit. Highlighted
// while hovered or selected; a click calls onTap with the tag.
class ProjectSettingTagItem : public QAbstractButton
{
    Q_OBJECT
public:
    ProjectSettingTagItem(bool selected, const SelectedProjectSettingTag &tag, bool showLimit,
                          std::function<void(const SelectedProjectSettingTag &)> onTap, QWidget *parent = nullptr);

    const SelectedProjectSettingTag &tag() const { return _tag; }
    bool isSelectedTag() const { return _selected; }
    // The number part: "3", or "3/5" with the limit.
    QString countText() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool _selected;
    SelectedProjectSettingTag _tag;
    bool _showLimit;
};

// The picks tab ("已选照片"): the lock bar, the status banner, the tag chips,
// the grid of the picks shown (or the empty state), the floating tool bar
// (exports, quick extraction) and the drawer. All state is the project's
// SelectedController, leased here unless the project page holds one.
class SelectedPane : public PhotoTabPane
{
    Q_OBJECT
public:
    explicit SelectedPane(qint64 pid, QWidget *parent = nullptr);
    ~SelectedPane() override;

    SelectedController *controller() const;
    // The status banner's text, empty while it is hidden.
    QString bannerText() const;

    void showRightClickMenu(int index, const QPoint &globalPos) override;

protected:
    QWidget *buildEmpty() override;
    void buildTools(QWidget *box) override;
    QWidget *buildHeader() override;
    void update() override;
    void fillViewerArgs(PhotoGalleryArgs &args) const override;

private:
    void _updateTags();
    void _extract();

    QPointer<SelectedController> _controller;
    QLabel *_banner = nullptr;
    QWidget *_tags = nullptr;
};

} // namespace vantrel
