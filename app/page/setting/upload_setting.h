#pragma once

#include <QWidget>

#include <optional>

class QHBoxLayout;
class QLabel;

namespace vantrel {

class MyDropDownButton;

// The settings tab of simultaneous uploads: a drop-down of the numbers the
// setting takes (StoredSettings::uploadsAtOnce, 1 to 10) whose choice is
// stored at once, where the upload queue reads it before it starts another
// item.
class UploadSetting : public QWidget
{
    Q_OBJECT
public:
    explicit UploadSetting(QWidget *parent = nullptr);

    int current() const { return _current; }
    // Takes what the setting holds; writes nothing.
    void initCurrent();
    // Makes the choice current (none counts as the default) and stores it.
    void setCurrent(std::optional<int> number);

    MyDropDownButton *chooser() const { return _chooser; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void _redraw();

    int _current;
    QHBoxLayout *_row = nullptr;
    QHBoxLayout *_field = nullptr;
    MyDropDownButton *_chooser = nullptr;
};

} // namespace vantrel
