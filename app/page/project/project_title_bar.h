#pragma once

#include <QPointer>
#include <QWidget>

class QAbstractButton;
class QLabel;
class QSlider;

namespace vantrel {

class ProjectDetailController;
class TagsBuilder;

// The project page's bar (44 high): back, the project's name (a member's
// after its group's) with renaming, the fast badge, the window drag area,
// the pane switch, "刷新", "本地选片", "发给客人选片", and the thumbnail
// slider centred over the bar while a photo entry is selected. It keeps no
// state: it follows the detail controller registered for the project.
class TitleBar : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kHeight = 44;
    static constexpr int kSliderWidth = 130;

    explicit TitleBar(qint64 projectId, QWidget *parent = nullptr);

    // The shown name: "group  /  project" for a member project.
    static QString titleText(const QString &title, const QString &groupTitle);

    QAbstractButton *backButton() const { return _back; }
    QAbstractButton *titleButton() const { return _title; }
    QWidget *fastBadge() const { return _fastBadge; }
    QAbstractButton *paneSwitch() const { return _paneSwitch; }
    QAbstractButton *refreshButton() const { return _refresh; }
    QAbstractButton *localSelectButton() const { return _localSelect; }
    QAbstractButton *sendButton() const { return _send; }
    QSlider *slider() const { return _slider; }
    // The column bar, made once the controller is found, for a project of no group.
    TagsBuilder *tagsBuilder() const { return _tags; }
    // Whether the switch shows the open pane's icon.
    bool showsDrawerOpen() const { return _showsOpen; }

    void goBack();
    void rename();
    void refresh();
    void openLocalSelect();
    void send();

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    ProjectDetailController *_controller() const;
    void _update();
    void _closePage();
    void _placeSlider();
    void _limitTitle();
    // The sending sequence after the unsaved-settings prompt: the free
    // count, then the code request and its dialog.
    void _sendWithCount();
    void _requestCode(qint64 count);

    qint64 _projectId;
    QPointer<ProjectDetailController> _bound;
    QAbstractButton *_back;
    QAbstractButton *_title;
    QWidget *_fastBadge;
    QAbstractButton *_paneSwitch;
    QAbstractButton *_refresh;
    QAbstractButton *_localSelect;
    QAbstractButton *_send;
    QSlider *_slider;
    TagsBuilder *_tags = nullptr;
    bool _showsOpen = true;
};

} // namespace vantrel
