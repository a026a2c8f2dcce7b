/*
 * Pins down the HTTP requests that the showcase services send for packages, portfolios and the
 * home page. Three tests share one fixture that signs in before the test body, and each test
 * passes a single table to runContract. A table row pairs one service call with the HTTP method,
 * path and encoded fields expected of it, and the call passes its outcome on through a reporter
 * callback. The rows use ids from the seeded data and from records that earlier rows create, so
 * the order of rows in a table carries meaning.
 */
#include "support/service_fixture.h"

#include "service/combo_category_service.h"
#include "service/combo_service.h"
#include "service/combo_sku_service.h"
#include "service/combo_spec_service.h"
#include "service/combo_spec_val_service.h"
#include "service/combo_tag_service.h"
#include "service/home_case_service.h"
#include "service/home_member_service.h"
#include "service/home_swiper_service.h"
#include "service/home_template_service.h"
#include "service/photo_combo_service.h"
#include "service/photo_port_service.h"
#include "service/photog_home_service.h"
#include "service/photog_mp_service.h"
#include "service/portfolio_category_service.h"
#include "service/portfolio_service.h"
#include "service/portfolio_tag_service.h"

#include "form_codec.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace vantrel;
using namespace vantrel::standin;

namespace {

// Ids of the seeded showcase: packages 1-4 with categories 1-3, tags 1-4 and
// photos 1-12; portfolios 5-8 with categories 4-6, tags 5-7 and photos
// 13-28; option groups 1-2 with values 1-4; banners and members 1-2.
class ShowcaseContractTest : public ServiceFixture
{
protected:
    // GoogleTest builds a new fixture object for each test and calls this before the body, so each
    // of the three tables begins with its own sign-in and does not rely on a session left by
    // another test.
    void SetUp() override
    {
        // Overriding SetUp replaces the base version as far as the framework is concerned, so the
        // base has to be called by hand. It goes first so that the sign-in runs on a fixture that
        // is already prepared.
        ServiceFixture::SetUp();
        signInAsMain();
    }
};

// Shorthand that keeps the table rows on one line. It wraps the result type of reads that yield a
// single object or a single text, as in R<Combo> or R<QString>, while list reads name a QList and
// the counts name qint64. The type given to reportStatus has to agree with what the service's
// callback delivers, otherwise the row does not compile.
template <class V> using R = std::optional<V>;

// A write's row reports whether the backend did it.
template <class V = NoData> WriteDone<V> written(std::function<void(bool)> report)
{
    return [report = std::move(report)](const Written<V> &w) { report(w.ending == WriteEnding::Done); };
}

// Covers packages with their categories, tags, options and photos. Rows that remove something
// stand after the rows that still use the same id: tag 2 is reordered before it is removed, and
// category 3 is assigned through the settings row long before its own removal near the end. Keep
// to that when adding rows, because a removed id is no longer there for a later call.
TEST_F(ShowcaseContractTest, PackageServicesSendTheirRequests)
{
    // Holds the 21 fields of the settings form in the same order as the expected text below, so
    // the two can be compared side by side; a field added here needs its counterpart there.
    // Numbers turn into plain decimal text, so price 89900 becomes price=89900. The empty tags
    // value is still sent, as "tags=", and is not dropped. Package 3 and category 3 both lie
    // within the seeded ranges. The lambda captures the object by value, so the row owns its copy.
    const Json setting = {{"id", 3},           {"title", "Family"},   {"watermarkCheck", 0}, {"captureCheck", 0},
                          {"isPublic", 1},     {"downEnable", 0},     {"displayMode", 1},    {"price", 89900},
                          {"priceDiscuss", 0}, {"duration", "2h"},    {"draftCount", 20},    {"draftFree", 0},
                          {"finalCount", 6},   {"isOfferClothing", 1}, {"isOfferMake", 1},   {"isOfferAlbum", 0},
                          {"status", 1},       {"cats", "3"},         {"tags", ""},          {"isMultiple", 0},
                          {"needPay", 1}};
    // A row holds a label, the call, the HTTP method, the path and the encoded fields, with an
    // empty text where the call sends no fields. An absent optional leaves its key out, while a
    // zero is sent: getList(1, 0, 0, 20, nullopt) gives tagId=0 and no status, and passing 1
    // instead adds status=1. Spaces become "+", commas %2C and slashes %2F. The width=375 in the
    // mini code rows is added by the service, not by the caller. Option group 3 and value 5 follow
    // the seeded 1-2 and 1-4, so they depend on the "save new" rows above them.
    runContract({
        {"ComboService.getList", [](QObject *c, auto r) { ComboService().getList(1, 0, 0, 20, std::nullopt, c, reportStatus<QList<Combo>>(r)); },
         "GET", "/combo/list", "catId=1&tagId=0&offset=0&limit=20"},
        {"ComboService.getList with status", [](QObject *c, auto r) { ComboService().getList(0, 0, 0, 9999, 1, c, reportStatus<QList<Combo>>(r)); },
         "GET", "/combo/list", "catId=0&tagId=0&offset=0&limit=9999&status=1"},
        {"ComboService.getCount", [](QObject *c, auto r) { ComboService().getCount(c, reportStatus<qint64>(r)); },
         "GET", "/combo/count", ""},
        {"ComboService.getInfo", [](QObject *c, auto r) { ComboService().getInfo(1, c, reportStatus<R<Combo>>(r)); },
         "GET", "/combo/info", "id=1"},
        {"ComboService.create", [](QObject *c, auto r) { ComboService().create("Spring Set", 1, c, reportWritten<ComboSimple>(r)); },
         "POST", "/combo/create", "title=Spring+Set&catId=1"},
        {"ComboService.update", [](QObject *c, auto r) { ComboService().update(1, "Renamed", c, reportWritten<Combo>(r)); },
         "POST", "/combo/update", "id=1&title=Renamed"},
        {"ComboService.reorder", [](QObject *c, auto r) { ComboService().reorder(1, 2, c, reportWritten(r)); },
         "POST", "/combo/reorder", "oldId=1&newId=2"},
        {"ComboService.uploadCover", [](QObject *c, auto r) { ComboService().uploadCover("combo/1/c-10x10-.jpg", 1, c, reportWritten(r)); },
         "POST", "/combo/cover/upload", "pid=1&key=combo%2F1%2Fc-10x10-.jpg"},
        {"ComboService.updateSetting", [setting](QObject *c, auto r) { ComboService().updateSetting(setting, c, reportWritten<Combo>(r)); },
         "POST", "/combo/setting/save/v2",
         "id=3&title=Family&watermarkCheck=0&captureCheck=0&isPublic=1&downEnable=0&displayMode=1&price=89900"
         "&priceDiscuss=0&duration=2h&draftCount=20&draftFree=0&finalCount=6&isOfferClothing=1&isOfferMake=1"
         "&isOfferAlbum=0&status=1&cats=3&tags=&isMultiple=0&needPay=1"},
        {"ComboService.getGlobalSetting", [](QObject *c, auto r) { ComboService().getGlobalSetting(c, reportStatus<R<ComboSetting>>(r)); },
         "GET", "/combo/global/setting", ""},
        {"ComboService.updateGlobalSetting",
         [](QObject *c, auto r) {
             // Each inner pair becomes one form field, and the expected text keeps the order in
             // which the pairs are written: needPay 2 and payRate 10 end up as
             // needPay=2&payRate=10. Only these four fields are sent, with no id, since the
             // settings apply to packages as a whole.
             ComboService().updateGlobalSetting({{"watermarkCheck", 0}, {"captureCheck", 0}, {"needPay", 2}, {"payRate", 10}},
                                                c, reportWritten<ComboSetting>(r));
         },
         "POST", "/combo/global/setting/save", "watermarkCheck=0&captureCheck=0&needPay=2&payRate=10"},
        {"ComboService.getMiniCode", [](QObject *c, auto r) { ComboService().getMiniCode(1, c, reportStatus<R<QString>>(r)); },
         "POST", "/combo/mini/code", "width=375&pid=1"},
        {"ComboService.getListMiniCode", [](QObject *c, auto r) { ComboService().getListMiniCode(2, c, reportStatus<R<QString>>(r)); },
         "POST", "/combo/list/mini/code", "width=375&tab=2"},
        {"ComboCategoryService.getList", [](QObject *c, auto r) { ComboCategoryService().getList(c, reportStatus<QList<ComboCategory>>(r)); },
         "GET", "/combo/category/list", ""},
        {"ComboCategoryService.create without cover",
         [](QObject *c, auto r) { ComboCategoryService().create("Kids", std::nullopt, c, reportWritten<ComboCategory>(r)); },
         "POST", "/combo/category/create", "title=Kids"},
        {"ComboCategoryService.update with cover",
         [](QObject *c, auto r) { ComboCategoryService().update(1, "Wedding", QString("cat/c.jpg"), c, reportWritten<ComboCategory>(r)); },
         "POST", "/combo/category/update", "id=1&title=Wedding&cover=cat%2Fc.jpg"},
        {"ComboCategoryService.reorder", [](QObject *c, auto r) { ComboCategoryService().reorder(1, 2, c, reportWritten(r)); },
         "POST", "/combo/category/reorder", "oldId=1&newId=2"},
        {"ComboTagService.getList", [](QObject *c, auto r) { ComboTagService().getList(c, reportStatus<QList<ComboTag>>(r)); },
         "GET", "/combo/tag/list", ""},
        {"ComboTagService.getListByCat", [](QObject *c, auto r) { ComboTagService().getListByCat(1, c, reportStatus<QList<ComboTag>>(r)); },
         "GET", "/combo/tag/list/cat", "cid=1"},
        {"ComboTagService.getListByCats", [](QObject *c, auto r) { ComboTagService().getListByCats({1, 2}, c, reportStatus<QList<ComboTag>>(r)); },
         "GET", "/combo/tag/list/cats", "cids=1%2C2"},
        {"ComboTagService.create", [](QObject *c, auto r) { ComboTagService().create(1, "Studio", c, reportWritten<ComboTag>(r)); },
         "POST", "/combo/tag/create", "cid=1&title=Studio"},
        {"ComboTagService.update", [](QObject *c, auto r) { ComboTagService().update(1, "Outdoor", c, reportWritten<ComboTag>(r)); },
         "POST", "/combo/tag/update", "id=1&title=Outdoor"},
        {"ComboTagService.reorder", [](QObject *c, auto r) { ComboTagService().reorder(1, 2, c, reportWritten(r)); },
         "POST", "/combo/tag/reorder", "oldId=1&newId=2"},
        {"ComboTagService.remove", [](QObject *c, auto r) { ComboTagService().remove(2, c, reportWritten(r)); },
         "POST", "/combo/tag/remove", "id=2"},
        {"ComboSkuService.getList", [](QObject *c, auto r) { ComboSkuService().getList(2, c, reportStatus<QList<ComboSku>>(r)); },
         "GET", "/combo/sku/list", "cid=2"},
        {"ComboSpecService.getList", [](QObject *c, auto r) { ComboSpecService().getList(c, reportStatus<QList<ComboSpec>>(r)); },
         "GET", "/combo/spec/list", ""},
        {"ComboSpecService.save new", [](QObject *c, auto r) { ComboSpecService().save("Size", std::nullopt, c, reportWritten(r)); },
         "POST", "/combo/spec/save", "title=Size"},
        {"ComboSpecService.save rename", [](QObject *c, auto r) { ComboSpecService().save("Sizes", 3, c, reportWritten(r)); },
         "POST", "/combo/spec/save", "title=Sizes&id=3"},
        {"ComboSpecValService.save new", [](QObject *c, auto r) { ComboSpecValService().save(3, "80,20", std::nullopt, c, reportWritten<ComboSpecVal>(r)); },
         "POST", "/combo/spec/val/save", "content=80%2C20&specId=3"},
        {"ComboSpecValService.save change", [](QObject *c, auto r) { ComboSpecValService().save(3, "90,30", 5, c, reportWritten<ComboSpecVal>(r)); },
         "POST", "/combo/spec/val/save", "content=90%2C30&specId=3&id=5"},
        {"ComboSpecValService.remove", [](QObject *c, auto r) { ComboSpecValService().remove(3, "90,30", c, reportWritten(r)); },
         "POST", "/combo/spec/val/remove", "specId=3&content=90%2C30"},
        {"ComboSpecService.remove", [](QObject *c, auto r) { ComboSpecService().remove(3, c, reportWritten(r)); },
         "POST", "/combo/spec/remove", "id=3"},
        {"PhotoComboService.getList", [](QObject *c, auto r) { PhotoComboService().getList(1, 0, 1000, c, reportStatus<QList<PhotoCombo>>(r)); },
         "GET", "/photo/combo/list", "pid=1&offset=0&limit=1000"},
        {"PhotoComboService.create",
         [](QObject *c, auto r) { PhotoComboService().create("{}", "combo/1/a-10x10-.jpg", "a.jpg", 1, 1234, c, reportWritten<PhotoCombo>(r)); },
         "POST", "/photo/combo/create", "pid=1&key=combo%2F1%2Fa-10x10-.jpg&name=a.jpg&size=1234&exif=%7B%7D"},
        {"PhotoComboService.reorder", [](QObject *c, auto r) { PhotoComboService().reorder(1, 3, 1, c, reportWritten(r)); },
         "POST", "/photo/combo/reorder", "pid=1&oldId=3&newId=1"},
        {"PhotoComboService.reorderByName", [](QObject *c, auto r) { PhotoComboService().reorderByName(1, c, reportWritten(r)); },
         "POST", "/photo/combo/reorder/name", "pid=1"},
        {"PhotoComboService.remove", [](QObject *c, auto r) { PhotoComboService().remove(1, {1, 2}, c, reportWritten(r)); },
         "POST", "/photo/combo/remove", "pid=1&ids=1%2C2"},
        {"ComboCategoryService.remove", [](QObject *c, auto r) { ComboCategoryService().remove(3, c, reportWritten(r)); },
         "POST", "/combo/category/remove", "id=3"},
        {"ComboService.removeComboForever", [](QObject *c, auto r) { ComboService().removeComboForever(4, c, reportWritten(r)); },
         "POST", "/combo/remove/forever", "id=4"},
    });
}

// Mirrors the package test for portfolios, with ids from the second half of the seed: portfolios
// 5-8, categories 4-6, tags 5-7 and photos from 13 on. The same ordering rule holds here: photo 13
// is moved before it is removed, and tag 6 takes part in a reorder before its removal. Category 6
// and portfolio 8 are removed last, and no earlier row names either of them.
TEST_F(ShowcaseContractTest, PortfolioServicesSendTheirRequests)
{
    // The cover is passed as a full address, unlike the package cover upload, which passes a
    // storage key. It starts with the fixture's base address, which is obtained at run time, so
    // the expected text for this row cannot be written out as a literal.
    const QString cover = baseUrl().toString() + QStringLiteral("/cdn/seed/portfolio-5-photo-2-320x480-.jpg");
    // Encodes the expected fields with pid before cover, although setCover takes the cover first
    // and the id second. The colon and slashes of the address have to be escaped to fit in a form
    // value. Other rows spell such escapes out by hand, for example port%2F5%2Fb-10x10-.jpg.
    const QByteArray coverWire = FormCodec::encode({{"pid", "5"}, {"cover", cover}});
    // The ten fields again follow the order of the expected text. Portfolios use publicCheck where
    // the package form has isPublic, so the two objects are not interchangeable. The cats and tags
    // values are texts, not numbers; the tag list calls show several ids joined by a comma, and
    // here each holds a single id, 5 and 7, both within the seeded ranges.
    const Json setting = {{"id", 6},        {"title", "Film"},     {"desc", "d"},      {"watermarkCheck", 0},
                          {"captureCheck", 1}, {"publicCheck", 1}, {"downEnable", 1}, {"displayMode", 2},
                          {"cats", "5"},    {"tags", "7"}};
    // Argument order and wire order differ in places, so check both when editing a row: the photo
    // create call takes exif, key, name, portfolio id and size, but sends pid, key, name, size and
    // exif. An empty text and an absent optional are different things: create("Works", "", 0)
    // sends desc= and catId=0, while a category update with nullopt as cover sends only
    // id=4&title=Bridal. A list of one id is written without a comma, so {13} gives ids=13. The
    // exif text is escaped whole, quotes and braces included.
    runContract({
        {"PortfolioService.getList", [](QObject *c, auto r) { PortfolioService().getList(4, 0, 0, 20, c, reportStatus<QList<Portfolio>>(r)); },
         "GET", "/portfolio/list", "catId=4&tagId=0&offset=0&limit=20"},
        {"PortfolioService.getCount", [](QObject *c, auto r) { PortfolioService().getCount(c, reportStatus<qint64>(r)); },
         "GET", "/portfolio/count", ""},
        {"PortfolioService.getInfo", [](QObject *c, auto r) { PortfolioService().getInfo(5, c, reportStatus<R<Portfolio>>(r)); },
         "GET", "/portfolio/info/v2", "id=5"},
        {"PortfolioService.create in every category", [](QObject *c, auto r) { PortfolioService().create("Works", "", 0, c, reportWritten<Portfolio>(r)); },
         "POST", "/portfolio/create", "title=Works&desc=&catId=0"},
        {"PortfolioService.update", [](QObject *c, auto r) { PortfolioService().update(5, "Sea", "Blue", c, reportWritten<Portfolio>(r)); },
         "POST", "/portfolio/update", "id=5&title=Sea&desc=Blue"},
        {"PortfolioService.reorder", [](QObject *c, auto r) { PortfolioService().reorder(5, 6, c, reportWritten(r)); },
         "POST", "/portfolio/reorder", "oldId=5&newId=6"},
        {"PortfolioService.setCover", [cover](QObject *c, auto r) { PortfolioService().setCover(cover, 5, c, reportWritten(r)); },
         "POST", "/portfolio/cover/set", coverWire},
        {"PortfolioService.save", [setting](QObject *c, auto r) { PortfolioService().save(setting, c, reportWritten<Portfolio>(r)); },
         "POST", "/portfolio/setting/save/v2",
         "id=6&title=Film&desc=d&watermarkCheck=0&captureCheck=1&publicCheck=1&downEnable=1&displayMode=2&cats=5&tags=7"},
        {"PortfolioService.getGlobalSetting", [](QObject *c, auto r) { PortfolioService().getGlobalSetting(c, reportStatus<R<PortfolioSetting>>(r)); },
         "GET", "/portfolio/global/setting", ""},
        {"PortfolioService.updateGlobalSetting",
         [](QObject *c, auto r) {
             // Numbers and text are mixed in one object, and both arrive as bare form values: the
             // 2 becomes hiddenDisplay=2, and the text value is sent without the quotes it would
             // have in JSON.
             PortfolioService().updateGlobalSetting(
                 {{"watermarkCheck", 0}, {"captureCheck", 0}, {"hiddenDisplay", 2}, {"hiddenPassword", "abc"}}, c,
                 reportWritten<PortfolioSetting>(r));
         },
         "POST", "/portfolio/global/setting/save", "watermarkCheck=0&captureCheck=0&hiddenDisplay=2&hiddenPassword=abc"},
        {"PortfolioService.getMiniCode", [](QObject *c, auto r) { PortfolioService().getMiniCode(5, c, reportStatus<R<QString>>(r)); },
         "POST", "/portfolio/mini/code", "width=375&pid=5"},
        {"PortfolioService.getListMiniCode", [](QObject *c, auto r) { PortfolioService().getListMiniCode(0, c, reportStatus<R<QString>>(r)); },
         "POST", "/portfolio/list/mini/code", "width=375&tab=0"},
        {"PortfolioCategoryService.getList", [](QObject *c, auto r) { PortfolioCategoryService().getList(c, reportStatus<QList<PortfolioCategory>>(r)); },
         "GET", "/portfolio/category/list", ""},
        {"PortfolioCategoryService.create", [](QObject *c, auto r) { PortfolioCategoryService().create("Kids", QString("cat/k.jpg"), c, reportWritten<PortfolioCategory>(r)); },
         "POST", "/portfolio/category/create", "title=Kids&cover=cat%2Fk.jpg"},
        {"PortfolioCategoryService.update without cover", [](QObject *c, auto r) { PortfolioCategoryService().update(4, "Bridal", std::nullopt, c, reportWritten<PortfolioCategory>(r)); },
         "POST", "/portfolio/category/update", "id=4&title=Bridal"},
        {"PortfolioCategoryService.reorder", [](QObject *c, auto r) { PortfolioCategoryService().reorder(4, 5, c, reportWritten(r)); },
         "POST", "/portfolio/category/reorder", "oldId=4&newId=5"},
        {"PortfolioTagService.getList", [](QObject *c, auto r) { PortfolioTagService().getList(c, reportStatus<QList<PortfolioTag>>(r)); },
         "GET", "/portfolio/tag/list", ""},
        {"PortfolioTagService.getListByCat", [](QObject *c, auto r) { PortfolioTagService().getListByCat(4, c, reportStatus<QList<PortfolioTag>>(r)); },
         "GET", "/portfolio/tag/list/cat", "cid=4"},
        {"PortfolioTagService.getListByCats", [](QObject *c, auto r) { PortfolioTagService().getListByCats({4, 5}, c, reportStatus<QList<PortfolioTag>>(r)); },
         "GET", "/portfolio/tag/list/cats", "cids=4%2C5"},
        {"PortfolioTagService.create", [](QObject *c, auto r) { PortfolioTagService().create(4, "Forest", c, reportWritten<PortfolioTag>(r)); },
         "POST", "/portfolio/tag/create", "cid=4&title=Forest"},
        {"PortfolioTagService.update", [](QObject *c, auto r) { PortfolioTagService().update(5, "Beach", c, reportWritten<PortfolioTag>(r)); },
         "POST", "/portfolio/tag/update", "id=5&title=Beach"},
        {"PortfolioTagService.reorder", [](QObject *c, auto r) { PortfolioTagService().reorder(5, 6, c, reportWritten(r)); },
         "POST", "/portfolio/tag/reorder", "oldId=5&newId=6"},
        {"PortfolioTagService.remove", [](QObject *c, auto r) { PortfolioTagService().remove(6, c, reportWritten(r)); },
         "POST", "/portfolio/tag/remove", "id=6"},
        {"PhotoPortService.getList", [](QObject *c, auto r) { PhotoPortService().getList(5, 0, 50, c, reportStatus<QList<PhotoPort>>(r)); },
         "GET", "/photo/port/list", "pid=5&offset=0&limit=50"},
        {"PhotoPortService.create",
         [](QObject *c, auto r) { PhotoPortService().create("{\"Model\":\"X\"}", "port/5/b-10x10-.jpg", "b.jpg", 5, 99, c, reportWritten<PhotoPort>(r)); },
         "POST", "/photo/port/create", "pid=5&key=port%2F5%2Fb-10x10-.jpg&name=b.jpg&size=99&exif=%7B%22Model%22%3A%22X%22%7D"},
        {"PhotoPortService.reorder", [](QObject *c, auto r) { PhotoPortService().reorder(5, 13, 14, c, reportWritten(r)); },
         "POST", "/photo/port/reorder", "pid=5&oldId=13&newId=14"},
        {"PhotoPortService.reorderByName", [](QObject *c, auto r) { PhotoPortService().reorderByName(5, c, reportWritten(r)); },
         "POST", "/photo/port/reorder/name", "pid=5"},
        {"PhotoPortService.remove one", [](QObject *c, auto r) { PhotoPortService().remove(5, {13}, c, reportWritten(r)); },
         "POST", "/photo/port/remove", "pid=5&ids=13"},
        {"PortfolioCategoryService.remove", [](QObject *c, auto r) { PortfolioCategoryService().remove(6, c, reportWritten(r)); },
         "POST", "/portfolio/category/remove", "id=6"},
        {"PortfolioService.removePortfolioForever", [](QObject *c, auto r) { PortfolioService().removePortfolioForever(8, c, reportWritten(r)); },
         "POST", "/portfolio/remove/forever", "id=8"},
    });
}

// Covers the home page, its banners, members, templates and cases, and the mp calls. The two
// message switches at the end report a write ending yet are expected as GET requests with no
// fields, so their callbacks are written out in the row and turn WriteEnding::Done into true and
// any other ending into false. Banner 2 and member 2 are reordered before they are removed.
TEST_F(ShowcaseContractTest, HomeServicesSendTheirRequests)
{
    // The featured packages travel as one form field whose value is JSON text, not as separate
    // fields. Package 2 is deliberately placed ahead of package 1, so the expected text also fixes
    // the list order and would differ if the entries were sorted by id. The row converts it to a
    // std::string for the JSON object, and encodes the same QString for the comparison.
    const QString featured = QStringLiteral("[{\"id\":2,\"title\":\"b\",\"cover\":\"c\"},{\"id\":1,\"title\":\"a\",\"cover\":\"c\"}]");
    // The value comes from the fixture at run time, so the row appends it to a literal in
    // percent-encoded form. QUrl::toPercentEncoding turns each slash into %2F, so
    // image/home/swiper/ reads image%2Fhome%2Fswiper%2F. It writes a space as %20, whereas form
    // text uses "+", as in Spring+Set, so the two agree only for values without spaces.
    const QString banner = storedPicture(QStringLiteral("image/home/swiper/"));
    // Uses its own prefix, separate from the banners, and serves the one row that changes an
    // existing member. There the encoded value sits between id and intro in the expected text, so
    // the literal is split around it.
    const QString photo = storedPicture(QStringLiteral("image/home/member/"));
    // The save calls serve both for creating and for changing, and the id decides which: without
    // one, no id key is sent. Required fields come first on the wire and the optional ones follow
    // only when given. A new banner, save(nullopt, banner, nullopt, 0), sends targetType=0 and the
    // cover; save(1, nullopt, 5, 2) sends targetType=2&id=1&targetId=5 and no cover key. For
    // members, name and title are the required pair, and id, cover and intro follow in that order,
    // although intro precedes the picture in the argument list.
    runContract({
        {"PhotogHomeService.getInfo", [](QObject *c, auto r) { PhotogHomeService().getInfo(c, reportStatus<R<PhotogHome>>(r)); },
         "GET", "/photog/home/info", ""},
        {"PhotogHomeService.save template", [](QObject *c, auto r) { PhotogHomeService().save({{"template", 2}}, c, reportWritten<PhotogHome>(r)); },
         "POST", "/photog/home/save", "template=2"},
        {"PhotogHomeService.save combos",
         [featured](QObject *c, auto r) { PhotogHomeService().save({{"combos", featured.toStdString()}}, c, reportWritten<PhotogHome>(r)); },
         "POST", "/photog/home/save", FormCodec::encode({{"combos", featured}})},
        {"HomeSwiperService.getList", [](QObject *c, auto r) { HomeSwiperService().getList(c, reportStatus<QList<HomeSwiper>>(r)); },
         "GET", "/home/swiper/list", ""},
        {"HomeSwiperService.save new without target",
         [banner](QObject *c, auto r) { HomeSwiperService().save(std::nullopt, banner, std::nullopt, 0, c, reportWritten<HomeSwiper>(r)); },
         "POST", "/home/swiper/save", "targetType=0&cover=" + QUrl::toPercentEncoding(banner)},
        {"HomeSwiperService.save target only",
         [](QObject *c, auto r) { HomeSwiperService().save(1, std::nullopt, 5, 2, c, reportWritten<HomeSwiper>(r)); },
         "POST", "/home/swiper/save", "targetType=2&id=1&targetId=5"},
        {"HomeSwiperService.reorder", [](QObject *c, auto r) { HomeSwiperService().reorder(1, 2, c, reportWritten(r)); },
         "POST", "/home/swiper/reorder", "oldId=1&newId=2"},
        {"HomeSwiperService.remove", [](QObject *c, auto r) { HomeSwiperService().remove(2, c, reportWritten(r)); },
         "POST", "/home/swiper/remove", "id=2"},
        {"HomeMemberService.getList", [](QObject *c, auto r) { HomeMemberService().getList(c, reportStatus<QList<HomeMember>>(r)); },
         "GET", "/home/member/list", ""},
        {"HomeMemberService.save new, name and title only",
         [](QObject *c, auto r) { HomeMemberService().save(std::nullopt, std::nullopt, std::nullopt, "Ann", "Assistant", c, reportWritten<HomeMember>(r)); },
         "POST", "/home/member/save", "name=Ann&title=Assistant"},
        {"HomeMemberService.save change",
         [photo](QObject *c, auto r) { HomeMemberService().save(1, QString("Hi"), photo, "Lin", "Lead", c, reportWritten<HomeMember>(r)); },
         "POST", "/home/member/save", "name=Lin&title=Lead&id=1&cover=" + QUrl::toPercentEncoding(photo) + "&intro=Hi"},
        {"HomeMemberService.reorder", [](QObject *c, auto r) { HomeMemberService().reorder(2, 1, c, reportWritten(r)); },
         "POST", "/home/member/reorder", "oldId=2&newId=1"},
        {"HomeMemberService.remove", [](QObject *c, auto r) { HomeMemberService().remove(2, c, reportWritten(r)); },
         "POST", "/home/member/remove", "id=2"},
        {"HomeTemplateService.getCatList", [](QObject *c, auto r) { HomeTemplateService().getCatList(c, reportStatus<QList<HomeTemplateCategory>>(r)); },
         "GET", "/home/temp/cat/list", ""},
        {"HomeTemplateService.getTempList", [](QObject *c, auto r) { HomeTemplateService().getTempList(1, c, reportStatus<QList<HomeTemplate>>(r)); },
         "GET", "/home/temp/list", "cid=1"},
        {"HomeCaseService.getList", [](QObject *c, auto r) { HomeCaseService().getList(c, reportStatus<QList<HomeCase>>(r)); },
         "GET", "/home/case/list", ""},
        {"PhotogMpService.getInfo", [](QObject *c, auto r) { PhotogMpService().getInfo(c, reportStatus<R<PhotogMp>>(r)); },
         "GET", "/mp/info", ""},
        {"PhotogMpService.getQrCode", [](QObject *c, auto r) { PhotogMpService().getQrCode(c, reportStatus<R<QString>>(r)); },
         "GET", "/mp/qr/bind", ""},
        {"PhotogMpService.openMsg", [](QObject *c, auto r) { PhotogMpService().openMsg(c, [r](const Written<NoData> &w) { r(w.ending == WriteEnding::Done); }); },
         "GET", "/mp/msg/open", ""},
        {"PhotogMpService.closeMsg", [](QObject *c, auto r) { PhotogMpService().closeMsg(c, [r](const Written<NoData> &w) { r(w.ending == WriteEnding::Done); }); },
         "GET", "/mp/msg/close", ""},
    });
}

} // namespace
