#pragma once

#include <QList>
#include <QString>

#include <functional>

class QComboBox;
class QPushButton;
class QWidget;

namespace vantrel {

// The controls the project lists' tool rows share.
class ProjectListControls
{
public:
    // A 38-high button of a tool row.
    static QPushButton *button(const QString &text, QWidget *parent);
    // The status filter, "全部项目" 0 to "已交片" 6 (or only the statuses
    // given, in their order), 110 x 38; `chosen` gets the chosen value (0
    // when the item has none). The item of a value is found by its data.
    static QComboBox *statusBox(QWidget *parent, std::function<void(int)> chosen, const QList<int> &statuses = {});
    // The author filter, "默认" 0 and "我创建的" 1.
    static QComboBox *authorBox(QWidget *parent, std::function<void(int)> chosen);
};

} // namespace vantrel
