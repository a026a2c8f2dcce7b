#pragma once

#include "widget/common_dialog.h"

#include <QPointer>

class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;

namespace vantrel {

class FtpToolController;

// "FTP工具": the receiver's connection details, its save folder, its
// sign-in settings (editable while stopped) and the start/stop button. It
// follows FtpToolController, which it registers for good on first use;
// closing the dialog leaves the receiver running.
class FtpDialog : public CommonDialog
{
    Q_OBJECT
public:
    explicit FtpDialog(QWidget *parent = nullptr);
    ~FtpDialog() override;

    QPushButton *mainButton() const { return _mainButton; }
    QLabel *statusLabel() const { return _status; }
    QLabel *lockoutLabel() const { return _lockout; }
    QLabel *problemLabel() const { return _problem; }
    QLabel *cutOffLabel() const { return _cutOff; }

private:
    struct Body;
    FtpDialog(QWidget *body, QWidget *parent, const Body *);
    // The parts of the dialog, top to bottom.
    QWidget *_connectionPanel();
    QHBoxLayout *_folderHeader();
    QWidget *_folderField();
    QHBoxLayout *_loginRow();
    void _refresh();
    void _saveLogin();
    // "停止FTP": asks first while a camera's photo is coming in.
    void _stop();

    QPointer<FtpToolController> _controller;
    QStackedWidget *_details = nullptr;
    QLabel *_copyLink = nullptr;
    QLabel *_values[4] = {};
    QLabel *_openFolder = nullptr;
    QLabel *_folderText = nullptr;
    QPushButton *_folderButton = nullptr;
    QPushButton *_mainButton = nullptr;
    QLabel *_status = nullptr;
    QLabel *_lockout = nullptr;
    QLabel *_problem = nullptr;
    QLabel *_cutOff = nullptr;
    QLineEdit *_portEdit = nullptr;
    QLineEdit *_userEdit = nullptr;
    QLineEdit *_passwordEdit = nullptr;
};

} // namespace vantrel
