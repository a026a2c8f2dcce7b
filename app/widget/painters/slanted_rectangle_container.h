#pragma once

#include <QWidget>

namespace vantrel {

// A slanted badge of exactly width x height with its content on top: the
// group look for standard projects (type 1), the fast look for any other.
class SlantedRectangleContainer : public QWidget
{
    Q_OBJECT
public:
    SlantedRectangleContainer(qreal width, qreal height, QWidget *content, int projectType,
                              QWidget *parent = nullptr);

    bool usesGroupPainter() const { return _projectType == 1; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int _projectType;
};

} // namespace vantrel
