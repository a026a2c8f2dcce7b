#pragma once

#include "widget/dialog_handle.h"

#include <QStringList>
#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace vantrel {

// The files over 20 MB that an upload of originals leaves out, before
// anything is queued: their thumbnails, names and sizes, an export of the
// names as text, and "移除它们，继续上传", which closes this dialog and runs
// the caller's upload of the rest. Closing (×, Esc) goes back unchanged.
class OverLimitDialog : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kThumbSide = 38;
    static constexpr int kDecodeWidth = 200;

    OverLimitDialog(QStringList files, std::function<void()> uploadRest, QWidget *parent = nullptr);

    static DialogHandle open(QWidget *context, const QStringList &files, std::function<void()> uploadRest);

    // The names (the part after the last "/"), one a line, no line feed after the last.
    static QString exportText(const QStringList &files);
    // "超过20M_" (or, for the unmatched, "未匹配精修片_") + epoch milliseconds + ".txt".
    static QString suggestedName(qint64 nowMs, bool notMatched = false);

    const QStringList &files() const { return _files; }
    QLabel *titleLabel() const { return _title; }
    QPushButton *exportButton() const { return _export; }
    QPushButton *continueButton() const { return _continue; }
    int rowCount() const;
    // True once the rows' sizes and thumbnails have been read.
    bool isFilled() const { return _filled; }

    void exportTxt();
    void uploadRest();
    void closeDialog();

protected:
    // The list of chosen finals that match no pick: its own texts, a
    // taller list and only "导出TXT".
    struct NotMatched {};
    OverLimitDialog(QStringList files, NotMatched, QWidget *parent = nullptr);

private:
    void _build(bool notMatched);
    void _fill();

    QStringList _files;
    std::function<void()> _uploadRest;
    QLabel *_title = nullptr;
    QVBoxLayout *_rows = nullptr;
    QPushButton *_export = nullptr;
    QPushButton *_continue = nullptr;
    bool _filled = false;
    bool _notMatched = false;
};

// The chosen retouched files that match no picked photo by name.
class NotMatchPhotosDialog : public OverLimitDialog
{
    Q_OBJECT
public:
    explicit NotMatchPhotosDialog(QStringList files, QWidget *parent = nullptr);
    // A click outside closes it.
    static DialogHandle open(QWidget *context, const QStringList &files);
};

} // namespace vantrel
