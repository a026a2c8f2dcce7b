#pragma once

#include <QWidget>

#include <functional>

namespace vantrel {

// "选择选片场景": the standard box (tall, left), the fast and the group boxes
// (right). A click on a box closes the selector with its project type.
class SceneSelector : public QWidget
{
    Q_OBJECT
public:
    explicit SceneSelector(std::function<void(int type)> onChosen, QWidget *parent = nullptr);

    // Opens it over an opaque barrier; `onChosen` gets the type, nothing
    // runs when it is closed otherwise.
    static void open(QWidget *context, std::function<void(int type)> onChosen);
};

} // namespace vantrel
