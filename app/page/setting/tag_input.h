#pragma once

#include "widget/dialog_handle.h"

#include <QString>
#include <QWidget>

#include <functional>

class QLabel;
class QLineEdit;

namespace vantrel {

class SettingBox;

// "添加标签": one picking tag, a name and an optional number of photos that
// must carry it. Photo tags travel joined by ",", so a "," is dropped as it
// is typed; "确定" trims the name, refuses a blank one, cuts it to its first
// four characters, closes and hands name and count (0 when none) on once.
class TagInput : public QWidget
{
    Q_OBJECT
public:
    using OnConfirm = std::function<void(const QString &name, qint64 count)>;

    static constexpr int kNameLength = 4;
    static constexpr int kNameMaxLength = 20;
    static constexpr int kCountMaxLength = 5;

    explicit TagInput(OnConfirm onConfirm, QWidget *parent = nullptr);

    // Opens the dialog (400 by 300) on the context's page.
    static DialogHandle open(QWidget *context, OnConfirm onConfirm);

    // What the name box keeps of a typed text: no ",", no leading blanks,
    // at most four characters.
    static QString typedName(const QString &text);
    // A box that keeps only typedName of what is typed.
    static void keepTypedName(QLineEdit *box);
    // The name "确定" hands on: trimmed, at most four characters; empty when
    // the name is blank (and then nothing is confirmed).
    static QString confirmedName(const QString &text);
    // The count of the count box; 0 when empty or not a number.
    static qint64 countOf(const QString &text);

    QLineEdit *nameBox() const { return _name; }
    QLineEdit *countBox() const;
    QLabel *hint() const { return _hint; }
    // What "确定" does; false when the name is blank.
    bool confirm();

signals:
    void confirmed();

private:
    void _showHint();

    OnConfirm _onConfirm;
    QLineEdit *_name;
    SettingBox *_count;
    QLabel *_hint;
    bool _done = false;
};

} // namespace vantrel
