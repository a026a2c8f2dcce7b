#pragma once

#include <QWidget>

#include <optional>

class QHBoxLayout;
class QLabel;

namespace vantrel {

class KeyValueStore;
class MyDropDownButton;

// The settings tab of simultaneous uploads: a drop-down of 1 to 10 whose
// choice is stored under "taskNumSaveTime" at once, where the upload queue
// reads it before it starts another item.
class UploadSetting : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kDefault = 5;
    static constexpr int kMaximum = 10;

    explicit UploadSetting(QWidget *parent = nullptr);

    // The stored number when it is an integer from 1 to 10.
    static std::optional<int> storedNumber(const KeyValueStore *store);

    int current() const { return _current; }
    // Takes the stored number, when there is one; writes nothing.
    void initCurrent();
    // Makes the choice current (none counts as the default) and stores it.
    void setCurrent(std::optional<int> number);

    MyDropDownButton *chooser() const { return _chooser; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void _redraw();

    int _current = kDefault;
    QHBoxLayout *_row = nullptr;
    QHBoxLayout *_field = nullptr;
    MyDropDownButton *_chooser = nullptr;
};

} // namespace vantrel
