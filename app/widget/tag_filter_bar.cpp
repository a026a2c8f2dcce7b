/*
 * Shows a row of tag chips and, after a failed read, a note with a retry button. setReadFailure
 * only stores its values; setTags draws them, so it has to be called afterwards. The row is built
 * anew only when its content differs from what is shown, and a tap is passed on as the chosen
 * signal.
 */
#include "widget/tag_filter_bar.h"

#include "widget/clear_layout.h"
#include "widget/flow_layout.h"
#include "widget/project_group_tag_item.h"
#include "widget/theme.h"

#include <QLabel>
#include <QPushButton>

namespace vantrel {

TagFilterBar::TagFilterBar(QString chipName, QWidget *parent) : QWidget(parent), _chipName(std::move(chipName))
{
    new FlowLayout(10, this);
    layout()->setContentsMargins(0, 0, 0, 0);
}

void TagFilterBar::setTags(const QList<ProjectGroupTag> &tags, qint64 chosenId)
{
    // Holds all that the row displays except the choice, so a new chosenId alone keeps the chips.
    // One tag with id 3, title "Go" and count 5, with no failure, gives "!|3:Go:5".
    QString signature = _failure + QLatin1Char(_reading ? '~' : '!');
    for (const ProjectGroupTag &tag : tags)
        signature += QStringLiteral("|%1:%2:%3").arg(tag.id).arg(tag.title).arg(tag.count);
    if (signature == _shown) {
        // The same chips: only the outline moves to the chosen one.
        for (ProjectGroupTagItem *chip : findChildren<ProjectGroupTagItem *>(QString(), Qt::FindDirectChildrenOnly))
            chip->setSelected(chip->tag().id == chosenId);
        return;
    }
    _shown = signature;
    QLayout *flow = layout();
    clearLayout(flow, WidgetLifetime::endsNow);
    // Null means no failure; setReadFailure replaces an empty message with a default line, so a
    // failure is never null.
    const bool failed = !_failure.isNull();
    // A single tag offers nothing to choose, so the row shows only from two tags up, or when there
    // is a failure to tell.
    setVisible(tags.size() > 1 || failed);
    if (tags.size() <= 1 && !failed)
        return;
    for (const ProjectGroupTag &tag : tags) {
        ProjectGroupTagItem::Options options;
        options.selected = tag.id == chosenId;
        options.tag = tag;
        // Tags with an id of 0 or below show no number.
        options.showCount = tag.id > 0;
        options.count = tag.count;
        options.borderColor = Theme::accent();
        // The outline does not move here; it follows when setTags is called with the new id.
        options.onTap = [this](const ProjectGroupTag &picked) { emit chosen(picked); };
        auto *chip = new ProjectGroupTagItem(options, this);
        chip->setObjectName(_chipName);
        flow->addWidget(chip);
    }
    if (!failed)
        return;
    auto *note = new QLabel(QStringLiteral("栏目读取失败：") + _failure, this);
    note->setObjectName(QStringLiteral("tagBarReadFailed"));
    note->setFixedHeight(30);
    note->setStyleSheet(Theme::textStyle(Theme::secondaryText(), 13));
    flow->addWidget(note);
    auto *again = new QPushButton(QStringLiteral("重新加载"), this);
    again->setObjectName(QStringLiteral("tagBarRetry"));
    again->setCursor(Qt::PointingHandCursor);
    again->setFixedHeight(30);
    again->setStyleSheet(QStringLiteral("QPushButton { %1 background: transparent; border: none; padding: 0 4px; }"
                                        "QPushButton:disabled { %2 }")
                             .arg(Theme::textStyle(Theme::accent(), 13), Theme::textStyle(Theme::disabledText(), 13)));
    // While the read runs the button says so; its answer redraws the row.
    again->setEnabled(!_reading);
    if (_reading)
        again->setText(QStringLiteral("正在加载…"));
    // The retry is looked up at the click, so one stored later works even when the row was not
    // rebuilt.
    connect(again, &QPushButton::clicked, this, [this] {
        if (_retry)
            _retry();
    });
    flow->addWidget(again);
}

void TagFilterBar::setReadFailure(const std::optional<CallStatus> &failure, bool reading, std::function<void()> retry)
{
    _retry = std::move(retry);
    _failure = failure ? (failure->message.isEmpty() ? QStringLiteral("网络不佳") : failure->message) : QString();
    _reading = reading;
}

} // namespace vantrel
