/*
 * Builds the buttons and filter boxes of the tool rows in one shared style. The two filters differ
 * in their texts and values; a common helper makes the box and reports the user's choice as a
 * number.
 */
#include "page/project/project_list_controls.h"

#include "controller/project/project_controller.h"
#include "widget/theme.h"

#include <QComboBox>
#include <QPushButton>

namespace vantrel {

namespace {

// Each item carries its value as data: its own index, or the entry of values at the same place.
// With values {2, 5} the second item reports 5. A non-empty values must be at least as long as
// texts.
QComboBox *filterBox(const QStringList &texts, QWidget *parent, std::function<void(int)> chosen,
                     const QList<int> &values = {})
{
    auto *box = new QComboBox(parent);
    for (int i = 0; i < texts.size(); ++i)
        box->addItem(texts.at(i), values.isEmpty() ? i : values.at(i));
    box->setFixedSize(110, 38);
    box->setCursor(Qt::PointingHandCursor);
    box->setStyleSheet(QStringLiteral("QComboBox { background: %1; color: white; border: none; border-radius: 4px;"
                                      " padding: 0 10px; font-size: 14px; }")
                           .arg(Theme::surfaceRaised().name()));
    // activated fires for a choice by the user and not for setCurrentIndex, so code can set the
    // box without calling chosen.
    QObject::connect(box, &QComboBox::activated, box, [box, chosen = std::move(chosen)](int i) {
        const QVariant value = box->itemData(i);
        chosen(value.isValid() ? value.toInt() : 0);
    });
    return box;
}

} // namespace

QPushButton *ProjectListControls::button(const QString &text, QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    button->setCursor(Qt::PointingHandCursor);
    button->setFixedHeight(38);
    button->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: 4px;"
                                         " padding: 0 16px; font-size: 14px; }"
                                         "QPushButton:hover { color: %2; }")
                              .arg(Theme::surfaceRaised().name(), Theme::accent().name()));
    return button;
}

QComboBox *ProjectListControls::statusBox(QWidget *parent, std::function<void(int)> chosen, const QList<int> &statuses)
{
    QStringList texts;
    // Without a list the texts run from 0 to 6 and the empty statuses are passed on, so index and
    // status are the same number.
    if (statuses.isEmpty()) {
        for (int s = 0; s <= 6; ++s)
            texts << ProjectController::statusText(s);
    }
    for (int s : statuses)
        texts << ProjectController::statusText(s);
    return filterBox(texts, parent, std::move(chosen), statuses);
}

QComboBox *ProjectListControls::authorBox(QWidget *parent, std::function<void(int)> chosen)
{
    return filterBox({ProjectController::authorText(0), ProjectController::authorText(1)}, parent, std::move(chosen));
}

} // namespace vantrel
