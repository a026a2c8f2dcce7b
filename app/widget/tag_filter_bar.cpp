#include "widget/tag_filter_bar.h"

#include "widget/clear_layout.h"
#include "widget/flow_layout.h"
#include "widget/project_group_tag_item.h"
#include "widget/theme.h"

namespace vantrel {

TagFilterBar::TagFilterBar(QString chipName, QWidget *parent) : QWidget(parent), _chipName(std::move(chipName))
{
    new FlowLayout(10, this);
    layout()->setContentsMargins(0, 0, 0, 0);
}

void TagFilterBar::setTags(const QList<ProjectGroupTag> &tags, qint64 chosenId)
{
    QString signature = QString::number(chosenId);
    for (const ProjectGroupTag &tag : tags)
        signature += QStringLiteral("|%1:%2:%3").arg(tag.id).arg(tag.title).arg(tag.count);
    if (signature == _shown)
        return;
    _shown = signature;
    QLayout *flow = layout();
    clearLayout(flow, WidgetLifetime::endsNow);
    setVisible(tags.size() > 1);
    if (tags.size() <= 1)
        return;
    for (const ProjectGroupTag &tag : tags) {
        ProjectGroupTagItem::Options options;
        options.selected = tag.id == chosenId;
        options.tag = tag;
        options.showCount = tag.id > 0;
        options.count = tag.count;
        options.borderColor = Theme::accent();
        options.onTap = [this](const ProjectGroupTag &picked) { emit chosen(picked); };
        auto *chip = new ProjectGroupTagItem(options, this);
        chip->setObjectName(_chipName);
        flow->addWidget(chip);
    }
}

} // namespace vantrel
