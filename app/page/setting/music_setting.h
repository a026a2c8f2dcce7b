#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>

class QLabel;
class QVBoxLayout;

namespace vantrel {

class ReadFailedView;
class SettingStateController;
class SettingSwitch;

// "背景音乐": whether the customer hears music while picking, and which
// song. The switch is read-only on a submitted project; the song rows and
// their play buttons always work. Serves a project's pane and the preset
// dialog. The rows are built when the song list arrives and restyled in
// place when the choice changes. Songs that could not be read show the
// failure and "重新加载" in place of the list.
class MusicSetting : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kRowHeight = 46;

    MusicSetting(SettingStateController *controller, QWidget *parent = nullptr);
    ~MusicSetting() override;

    SettingSwitch *musicSwitch() const { return _switch; }
    // The song rows, in list order (shown while the switch is on).
    QList<QWidget *> rows() const { return _rows; }
    bool showsList() const;
    // What the switch, a row and a row's play button do.
    void switchMusic(bool on);
    void chooseSong(int index);
    void playSong(int index);

private:
    void _sync();
    void _buildRows();

    QPointer<SettingStateController> _controller;
    SettingSwitch *_switch = nullptr;
    QWidget *_list = nullptr;
    QVBoxLayout *_listColumn = nullptr;
    ReadFailedView *_failed = nullptr;
    QList<QWidget *> _rows;
    // The song ids the rows were built for.
    QList<qint64> _builtFor;
};

} // namespace vantrel
