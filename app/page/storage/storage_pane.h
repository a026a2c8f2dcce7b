#pragma once

#include <QWidget>

namespace vantrel {

class StorageBar;

// How much of the studio's cloud storage its photos take, with a note on
// what counts. Follows the home controller's figures; keeps no state.
class StoragePane : public QWidget
{
    Q_OBJECT
public:
    explicit StoragePane(QWidget *parent = nullptr);

    StorageBar *bar() const { return _bar; }
    QWidget *detailLink() const { return _detail; }

    // The note "哪些内容会占用存储空间？" over the window.
    void showDetail();

private:
    StorageBar *_bar;
    QWidget *_detail;
};

} // namespace vantrel
