/*
 * Builds the parts a settings form is put together from: a card laid out as a two-column grid,
 * field boxes with an error line, radio rows, an on/off switch and the watermark block. The
 * builders take starting values and callbacks; the user's changes leave through those callbacks,
 * and nothing here stores them. The free builders return widgets without a parent, so the caller
 * must place each in a layout or parent, which then owns it. Callbacks are copied into the
 * connections and may run for as long as the widgets live.
 */
#include "page/combo/showcase_form.h"

#include "page/combo/combo_dialogs.h"
#include "page/combo/showcase_mark_preview.h"
#include "platform/file_dialogs.h"
#include "platform/platform_services.h"
#include "widget/theme.h"
#include "widget/toggle_switch.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QVBoxLayout>

namespace vantrel {

// The theme's colours are written into the string at the call, so a string kept from earlier does
// not follow a later change of theme.
QString settingsBoxStyle()
{
    return QStringLiteral("QLineEdit, QPlainTextEdit { background: %1; color: %2; border: 1px solid %3;"
                          " border-radius: 4px; padding: 4px 8px; }"
                          " QLineEdit:focus, QPlainTextEdit:focus { border-color: %4; }")
        .arg(Theme::css(Theme::surfaceRaised()), Theme::css(Theme::text()), Theme::css(Theme::inputBorder()),
             Theme::css(Theme::accent()));
}

// An empty heading gives a bare card without margins or title, for content that brings its own
// frame. The style is bound to the object name so that the fill does not spread to the child
// widgets.
SettingsCard::SettingsCard(const QString &heading)
    {
        setObjectName(QStringLiteral("comboSettingsCard"));
        setStyleSheet(QStringLiteral("#comboSettingsCard { %1 }").arg(Theme::fillStyle(Theme::surface(), 8)));
        _grid = new QGridLayout(this);
        _grid->setContentsMargins(20, 16, 20, 20);
        _grid->setHorizontalSpacing(16);
        _grid->setVerticalSpacing(14);
        _grid->setColumnStretch(1, 1);
        if (heading.isEmpty())
            _grid->setContentsMargins(0, 0, 0, 0);
        else
            _grid->addWidget(Theme::label(heading, 16, Theme::text(), true), 0, 0, 1, 2);
    }

// Appends a labelled row and hands `content` back, so a caller can create and keep it in one
// expression. Whether it wraps is asked once, here, so its layout must be set before the call.
QWidget *SettingsCard::row(const QString &label, QWidget *content)
    {
        const int r = _grid->rowCount();
        QLabel *l = Theme::label(label, 14, Theme::secondaryText());
        // At least 70 wide, wider for a longer label: the labels' column
        // takes the widest, so no label is cut.
        l->setMinimumWidth(70);
        _grid->addWidget(l, r, 0, Qt::AlignTop | Qt::AlignLeft);
        // A wrapping row (tags) takes the column's whole width: its height is
        // reckoned for the width the column gives, so all its lines show. A
        // narrower width than reckoned would wrap onto lines it has no room for.
        if (content->hasHeightForWidth())
            _grid->addWidget(content, r, 1);
        else
            _grid->addWidget(content, r, 1, Qt::AlignLeft);
        // Only the content is returned, so this property is the way from it to its label, for
        // instance to hide both together.
        content->setProperty("rowLabel", QVariant::fromValue<QObject *>(l));
        return content;
    }

void SettingsCard::full(QWidget *content)
{
    _grid->addWidget(content, _grid->rowCount(), 0, 1, 2);
}

// `onChange` is called once, at once, and must keep the function it is given and run it after each
// edit. Until the first run the error stays hidden, even if the starting value already fails. That
// function holds a bare pointer to the label, so it must not run after the box is gone.
QWidget *checkedBox(QWidget *box, const QString &message, std::function<bool()> failing,
                    std::function<void(const std::function<void()> &)> onChange)
{
    auto *holder = new QWidget;
    auto *column = new QVBoxLayout(holder);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    column->addWidget(box);
    QLabel *error = Theme::label(message, 12, Theme::error());
    error->setObjectName(QStringLiteral("comboFieldError"));
    error->hide();
    column->addWidget(error);
    onChange([error, failing] { error->setVisible(failing()); });
    return holder;
}

QWidget *hbox(std::initializer_list<QWidget *> widgets, int spacing)
{
    auto *holder = new QWidget;
    auto *row = new QHBoxLayout(holder);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(spacing);
    for (QWidget *w : widgets)
        row->addWidget(w);
    // The stretch takes the spare width, keeping the widgets together at the left.
    row->addStretch(1);
    return holder;
}

// A button's id is its index in `texts`, and `chosen` receives that id. A `checked` that matches
// no index, such as -1, leaves all of them unticked.
QWidget *radios(const QStringList &texts, int checked, std::function<void(int)> chosen)
{
    auto *holder = new QWidget;
    auto *row = new QHBoxLayout(holder);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(20);
    auto *group = new QButtonGroup(holder);
    for (int i = 0; i < texts.size(); ++i) {
        auto *radio = new QRadioButton(texts[i]);
        radio->setFont(Theme::font(14));
        // The chosen one reads bright, the others muted.
        radio->setStyleSheet(QStringLiteral("QRadioButton { color: %1; } QRadioButton:checked { color: %2; }")
                                 .arg(Theme::secondaryText().name(), Theme::text().name()));
        radio->setChecked(i == checked);
        group->addButton(radio, i);
        row->addWidget(radio);
    }
    row->addStretch(1);
    // idClicked answers clicks only, so ticking the starting button in code never calls `chosen`.
    // A click on the button already ticked does call it again.
    QObject::connect(group, &QButtonGroup::idClicked, holder, [chosen](int id) { chosen(id); });
    return holder;
}

QWidget *onOffSwitch(bool on, std::function<void(bool on)> changed)
{
    auto *toggle = new ToggleSwitch;
    toggle->setOn(on);
    QLabel *text = Theme::label(on ? QStringLiteral("已开启") : QStringLiteral("已关闭"), 14, Theme::secondaryText());
    // The switch only asks for a state; this handler sets it. `changed` comes last, so it finds
    // the switch and its text already up to date.
    QObject::connect(toggle, &ToggleSwitch::requested, toggle, [toggle, text, changed](bool next) {
        toggle->setOn(next);
        text->setText(next ? QStringLiteral("已开启") : QStringLiteral("已关闭"));
        changed(next);
    });
    return hbox({toggle, text});
}

// `setup.preview` must not be null, and the block takes it as a child. `setType` and `setOpacity`
// are called unchecked, so both must be supplied.
QWidget *markBlock(const MarkBlockSetup &setup)
{
    auto *block = new QWidget;
    auto *mark = new QGridLayout(block);
    mark->setContentsMargins(0, 0, 0, 0);
    mark->setHorizontalSpacing(16);
    mark->setVerticalSpacing(10);
    ShowcaseMarkPreview *preview = setup.preview;
    mark->addWidget(preview, 0, 0, 3, 1, Qt::AlignTop);
    // Types count from 1 and radio ids from 0: type 2 ticks id 1, and a click on id 0 reports type
    // 1. Any other type ticks neither.
    const int checked = setup.type == 1 ? 0 : (setup.type == 2 ? 1 : -1);
    mark->addWidget(hbox({Theme::label(QStringLiteral("分布"), 13, Theme::secondaryText()),
                          radios({QStringLiteral("居中"), QStringLiteral("平铺")}, checked,
                                 [setup, preview](int chosen) {
                                     setup.setType(chosen + 1);
                                     preview->update();
                                 })}),
                    0, 1);
    auto *slider = new QSlider(Qt::Horizontal);
    slider->setObjectName(QStringLiteral("markOpacitySlider"));
    slider->setRange(0, 100);
    slider->setFixedWidth(140);
    // Set before the connections below, so filling in the start value does not report a change.
    // The cast drops a fraction and the range clamps the rest: 130 shows as 100.
    slider->setValue(int(setup.opacity));
    auto *number = new QSpinBox;
    number->setObjectName(QStringLiteral("markOpacityBox"));
    number->setRange(0, 100);
    number->setValue(int(setup.opacity));
    // The slider is the one path to `setOpacity`. Typing 40 in the box moves the slider, whose
    // signal reports 40 once; the blocker keeps the box from answering when the slider writes to
    // it.
    QObject::connect(slider, &QSlider::valueChanged, block, [setup, number, preview](int v) {
        const QSignalBlocker quiet(number);
        number->setValue(v);
        setup.setOpacity(v);
        preview->update();
    });
    QObject::connect(number, &QSpinBox::valueChanged, block, [slider](int v) { slider->setValue(v); });
    mark->addWidget(hbox({Theme::label(QStringLiteral("不透明度"), 13, Theme::secondaryText()), slider, number}), 1, 1);
    auto *custom = new QPushButton(QStringLiteral("自定义水印"));
    custom->setObjectName(QStringLiteral("markCustomButton"));
    custom->setCursor(Qt::PointingHandCursor);
    QObject::connect(custom, &QPushButton::clicked, block, [setup] {
        if (setup.custom)
            setup.custom();
    });
    mark->addWidget(hbox({custom, Theme::label(QStringLiteral("（支持PNG格式，大小不超过200K）"), 12, Theme::disabledText())}),
                    2, 1);
    return block;
}

// `chosen` runs only with a picked file: without a dialog service, or with an empty result,
// nothing is called.
void chooseMarkFile(QObject *context, std::function<void(const QString &file)> chosen)
{
    FileDialogs *dialogs = platform::fileDialogs();
    if (!dialogs)
        return;
    OpenFilesOptions options;
    options.filters = {{QStringLiteral("images"), {QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("png")}}};
    options.multiple = false;
    dialogs->openFiles(options, context, [chosen](const QStringList &paths) {
        if (!paths.isEmpty())
            chosen(paths.first());
    });
}

} // namespace vantrel
