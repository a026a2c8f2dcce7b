#pragma once

class QPushButton;
class QWidget;

namespace vantrel {

// The tile an empty list shows in place of its first item: a square "+"
// that creates it (the screen connects the press and puts the line saying
// what it creates under it).
class AddTile
{
public:
    static constexpr int kSide = 236;

    static QPushButton *make(QWidget *parent = nullptr);
};

} // namespace vantrel
