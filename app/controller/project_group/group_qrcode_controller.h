#pragma once

#include "model/project.h"
#include "platform/controller.h"
#include "service/call_status.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

namespace vantrel {

// The codes of every member of a group, for saving one card per member:
// the member list first, then each member's code, strictly one request at
// a time. Closing (the dialog's lease going) stops before the next member.
// Registered under "id-" + the group id while the dialog is open.
class GroupQrcodeController : public Controller
{
    Q_OBJECT
public:
    static constexpr int kCodeWidth = 480;

    struct Entry
    {
        Project project;
        std::optional<QByteArray> code; // the PNG; none when the call or its picture failed
    };

    explicit GroupQrcodeController(qint64 groupId, QObject *parent = nullptr);

    void onReady() override;
    void onClose() override;

    bool isLoading() const { return _loading; }
    // The members could not be read: the dialog shows the failure, never
    // "没有任何子项目~".
    bool readFailed() const { return !_loading && !_readStatus.ok(); }
    const CallStatus &readStatus() const { return _readStatus; }
    const QList<Project> &projectList() const { return _projects; }
    const QList<Entry> &codeList() const { return _codes; }
    bool isComplete() const { return !_loading && !_projects.isEmpty() && _codes.size() >= _projects.size(); }

    void loadQrCode();

    // The card's file name: the title cleaned of everything but ideographs,
    // letters, digits, "_", "-" and "." (the member id when nothing is left)
    // + ".png", made unique against `used` with "(n)" before the extension.
    static QString fileNameFor(const Project &project, const QStringList &used);
    static QString uniqueName(const QString &name, const QStringList &used);

signals:
    void changed();

private:
    void _next();

    qint64 _groupId;
    bool _loading = true;
    CallStatus _readStatus = CallStatus::done();
    bool _closed = false;
    QList<Project> _projects;
    QList<Entry> _codes;
};

} // namespace vantrel
