#pragma once

#include "controller/main/permission_keys.h"
#include "model/showcase_category.h"
#include "model/showcase_tag.h"
#include "platform/controller.h"
#include "platform/event_bus.h"
#include "service/write.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace vantrel {

class Storage;

// One category with its tags, as the management dialog lists them.
struct ShowcaseCategoryRow
{
    ShowcaseCategory category;
    QList<ShowcaseTag> tags;
};

// The category and tag management of packages or portfolios, one design
// for both kinds: the list of categories with their tags (categories in
// the backend's order, each one's tags in the tag list's order), and the
// writes. The writes are declared in the services: they touch "catChanged"
// or "showcaseTagChanged", on which the list is read again, so a write of
// unknown outcome shows what the backend holds; a drag moves the rows
// first, and a refused move reads the order again. Each write's `done`
// hears its ending. Writes need "manageCombo" or "managePortfolio".
class ShowcaseCategoryController : public Controller
{
    Q_OBJECT
public:
    enum class Kind { combo, portfolio };
    using PermissionTest = std::function<bool(PermissionKey key)>;
    using StorageSetup = std::function<void(Storage &)>;
    // Files from this many bytes up are refused as covers.
    static constexpr qint64 coverLimitBytes = 2028000;

    using Ended = std::function<void(WriteEnding ending)>;

    ~ShowcaseCategoryController() override;

    void onInit() override;
    void onClose() override;

    Kind kind() const { return _kind; }
    bool isLoading() const { return _loading; }
    const QList<ShowcaseCategoryRow> &rows() const { return _rows; }

    void loadCatList(std::function<void()> done = {});
    void reorder(int oldIndex, int newIndex);
    void reorderTag(int rowIndex, int oldIndex, int newIndex);
    // Names go as typed; `cover` only when one was uploaded.
    void createCat(const QString &title, const std::optional<QString> &cover, Ended done = {});
    void updateCat(qint64 id, const QString &title, const std::optional<QString> &cover, Ended done = {});
    void remove(qint64 id, Ended done = {});
    void createTag(qint64 categoryId, const QString &title, Ended done = {});
    void updateTag(qint64 id, const QString &title, Ended done = {});
    void removeTag(qint64 id, Ended done = {});
    // Puts cropped JPEG bytes under "image/<kind>/cat/<studio>-<ms>.jpg";
    // none (after "封面上传失败") when the token or the put fails.
    void uploadCover(const QByteArray &jpeg, std::function<void(std::optional<QString> key)> done);
    static QString coverKey(Kind kind, qint64 studioId, qint64 ms);

    // The texts that differ between the kinds.
    QString noun() const { return _kind == Kind::combo ? QStringLiteral("套系") : QStringLiteral("作品"); }

    bool hasPermission(bool report = true) const;
    void setPermissionTest(PermissionTest test) { _permissionTest = std::move(test); }
    void setStorageSetup(StorageSetup setup) { _storageSetup = std::move(setup); }
    // The studio account's id for cover keys (the signed-in one otherwise).
    void setStudioId(qint64 id) { _studioId = id; }

signals:
    void changed();

protected:
    explicit ShowcaseCategoryController(Kind kind);

private:
    // The answer to a drag that has moved the rows already.
    WriteDone<> _moved();
    // The permission first; then `send`, whose ending shows `success` when
    // it was done and goes on to `done`.
    template <class Send> void _write(const QString &success, Send send, Ended done);

    Kind _kind;
    bool _loading = true;
    QList<ShowcaseCategoryRow> _rows;
    quint64 _generation = 0;
    PermissionTest _permissionTest;
    StorageSetup _storageSetup;
    std::optional<qint64> _studioId;
    std::vector<EventBus::ListenerId> _listeners;
};

class ComboCategoryController : public ShowcaseCategoryController
{
    Q_OBJECT
public:
    ComboCategoryController() : ShowcaseCategoryController(Kind::combo) {}
};

class PortfolioCategoryController : public ShowcaseCategoryController
{
    Q_OBJECT
public:
    PortfolioCategoryController() : ShowcaseCategoryController(Kind::portfolio) {}
};

} // namespace vantrel
