#pragma once

#include "platform/event_bus.h"
#include "model/project_setting.h"
#include "widget/dialog_handle.h"

#include <QList>
#include <QWidget>

#include <optional>

class QLabel;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;

namespace vantrel {

class ProgressRing;
class ReadFailedView;

// "选片预设": the studio's picking presets as cards in two columns, with
// new, edit, "设为默认" and "删除". Opened without arguments; it reloads
// whenever a preset was saved, made the default or deleted
// ("globalSettingUpdated"). A failed read keeps the cards shown; with none,
// the list shows the failure and "重新加载".
class SettingListDialog : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kWidth = 740;
    static constexpr int kHeight = 720;

    explicit SettingListDialog(QWidget *parent = nullptr);
    ~SettingListDialog() override;

    // Opens the dialog over the context's page.
    static DialogHandle open(QWidget *context);

    // How a preset charges for extra photos ("按张计费", "按套餐计费",
    // "按套餐与单张混合计费"); empty when it sells none.
    static QString chargeLabel(const ProjectSetting &preset);
    // The lines of a card below its title, as "label|value".
    static QStringList cardLines(const ProjectSetting &preset);

    bool isLoading() const { return _loading; }
    const QList<ProjectSetting> &presets() const { return _presets; }
    // The card of each preset, in list order.
    QList<QWidget *> cards() const { return _cards; }
    QPushButton *newButton() const { return _newButton; }
    QPushButton *closeButton() const { return _closeButton; }

    void reload();
    // The editor for the preset, or for a new one.
    void openEditor(const std::optional<ProjectSetting> &preset);
    // The menu entries of a card: "编辑", and for presets other than the
    // default "设为默认" and "删除".
    QStringList menuTexts(const ProjectSetting &preset) const;
    void chooseMenu(const ProjectSetting &preset, const QString &text);
    // The confirmed flows of the menu (each checks the right first).
    void askSetDefault(const ProjectSetting &preset);
    void askRemove(const ProjectSetting &preset);

private:
    void _show();
    void _openMenu(const ProjectSetting &preset, const QPoint &windowPoint);

    bool _loading = true;
    quint64 _generation = 0;
    QList<ProjectSetting> _presets;
    QList<QWidget *> _cards;
    QPushButton *_newButton = nullptr;
    QPushButton *_closeButton = nullptr;
    QStackedWidget *_body = nullptr;
    ProgressRing *_ring = nullptr;
    ReadFailedView *_failed = nullptr;
    QWidget *_grid = nullptr;
    QVBoxLayout *_columns[2] = {nullptr, nullptr};
    EventBus::ListenerId _settingUpdatedCallback = 0;
};

} // namespace vantrel
