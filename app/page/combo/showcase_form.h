#pragma once

#include <QFrame>
#include <QString>

#include <functional>
#include <initializer_list>

class QGridLayout;
class QWidget;

namespace vantrel {

// A card of the showcase editors' forms: a rounded ground, its bold
// heading, then label and control rows.
class SettingsCard : public QFrame
{
public:
    explicit SettingsCard(const QString &heading);

    QWidget *row(const QString &label, QWidget *content);
    void full(QWidget *content);

private:
    QGridLayout *_grid;
};

// The other pieces of those forms.
QString settingsBoxStyle();
// A box and, under it, the message of its check once it was changed.
QWidget *checkedBox(QWidget *box, const QString &message, std::function<bool()> failing,
                    std::function<void(const std::function<void()> &)> onChange);
QWidget *hbox(std::initializer_list<QWidget *> widgets, int spacing = 10);
// Radios of one choice; `checked` -1 ticks none.
QWidget *radios(const QStringList &texts, int checked, std::function<void(int)> chosen);
// A switch with "已开启"/"已关闭" beside it; a press turns it and tells `changed`.
QWidget *onOffSwitch(bool on, std::function<void(bool on)> changed);

} // namespace vantrel

namespace vantrel {

class ShowcaseMarkPreview;

// The mark's controls beside its 120 x 120 sample: "分布" ("居中" 1,
// "平铺" 2; neither ticked for another type), "不透明度" (a slider and a
// box, 0 to 100) and "自定义水印" with its note. Each change calls its
// setter and repaints the sample.
struct MarkBlockSetup
{
    ShowcaseMarkPreview *preview = nullptr;
    qint64 type = 1;
    qint64 opacity = 30;
    std::function<void(qint64 type)> setType;
    std::function<void(qint64 opacity)> setOpacity;
    std::function<void()> custom;
};
QWidget *markBlock(const MarkBlockSetup &setup);
// The file dialog for a custom mark (one jpg, jpeg or png); `chosen` is
// called with the file while `context` lives.
void chooseMarkFile(QObject *context, std::function<void(const QString &file)> chosen);

} // namespace vantrel
