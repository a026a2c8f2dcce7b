#pragma once

#include <QWidget>

namespace vantrel {

// The signed-in studio's page: title bar, navigation pane and the selected pane.
class HomePage : public QWidget
{
    Q_OBJECT
public:
    explicit HomePage(QWidget *parent = nullptr);
    ~HomePage() override;
};

} // namespace vantrel
