#pragma once

#include "model/project_group_tag.h"
#include "model/project_setting.h"
#include "platform/controller.h"
#include "platform/event_bus.h"
#include "service/call_status.h"

#include <QList>
#include <QStringList>

#include <functional>
#include <optional>

namespace vantrel {

// What the project creation dialog reads and keeps: the studio's picking
// presets (with the one chosen at first), the columns offered for filing,
// the common project names and the kind last created, both kept in the
// key-value store. A column created meanwhile ("新增栏目") is read in and
// announced with `columnCreated`.
class ProjectCreateController : public Controller
{
    Q_OBJECT
public:
    explicit ProjectCreateController(QObject *parent = nullptr);
    ~ProjectCreateController() override;

    // The two entries every list of common names keeps.
    static QString dateEntry() { return QStringLiteral("日期"); }
    static QString addEntry() { return QStringLiteral("+添加常用名称"); }

    // The kind last created (1, 2 or 3; 1 when none is kept), and keeps one.
    static int storedKind();
    static void storeKind(int type);

    const QList<ProjectSetting> &presets() const { return _presets; }
    // The default preset, or the only one there is.
    std::optional<qint64> firstPreset() const;
    const QList<ProjectGroupTag> &tags() const { return _tags; }
    bool offers(qint64 tagId) const;

    const QStringList &commonTitles() const { return _commonTitles; }
    void addCommonTitle(const QString &title);
    void removeCommonTitle(const QString &title);

    // Reads the presets; `presetsRead` follows, also when the read failed.
    void loadPresets();
    // The last read of the presets failed.
    bool presetsFailed() const { return !_presetsStatus.ok(); }
    const CallStatus &presetsStatus() const { return _presetsStatus; }
    // Reads the columns offered; `tagsRead` follows (a later read drops an
    // earlier one's answer), after `then`.
    void loadTags(std::function<void()> then = {});
    // The last read of the columns failed: the columns read before stay
    // (none at first), and `then` was not run.
    bool tagsFailed() const { return !_tagsStatus.ok(); }
    const CallStatus &tagsStatus() const { return _tagsStatus; }
    // Hears of columns created elsewhere from now on.
    void listenForColumns();
    void stopListening();

signals:
    void presetsRead();
    void tagsRead();
    void columnCreated(const ProjectGroupTag &tag);

private:
    void _storeCommonTitles();

    QList<ProjectSetting> _presets;
    CallStatus _presetsStatus = CallStatus::done();
    CallStatus _tagsStatus = CallStatus::done();
    QList<ProjectGroupTag> _tags;
    QStringList _commonTitles;
    int _tagGeneration = 0;
    EventBus::ListenerId _listener = 0;
};

} // namespace vantrel
