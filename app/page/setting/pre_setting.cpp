/*
 * Lays out three buttons in a column centred between two stretches; each opens its own dialog with
 * this widget as the context, and one click handler tells them apart by the title it captured.
 */
#include "page/setting/pre_setting.h"

#include "page/combo/showcase_setting_dialog.h"
#include "page/setting/setting_list_dialog.h"

#include <QPushButton>
#include <QVBoxLayout>

namespace vantrel {

PreSetting::PreSetting(QWidget *parent) : QWidget(parent)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(20);
    column->addStretch(1);
    for (const QString &title : {QStringLiteral("选片预设"), QStringLiteral("套系预设"), QStringLiteral("作品预设")}) {
        auto *button = new QPushButton(title);
        button->setFixedSize(160, 36);
        button->setCursor(Qt::PointingHandCursor);
        connect(button, &QPushButton::clicked, this, [this, title] {
            // These literals repeat the ones in the list above: if the first or second title
            // changed only there, its button would fall through to the portfolio dialog.
            if (title == QStringLiteral("选片预设"))
                SettingListDialog::open(this);
            else if (title == QStringLiteral("套系预设"))
                ShowcaseSettingDialog::openCombo(this);
            else
                ShowcaseSettingDialog::openPortfolio(this);
        });
        column->addWidget(button, 0, Qt::AlignHCenter);
        _buttons.append(button);
    }
    column->addStretch(1);
}

} // namespace vantrel
