/*
 * Checks the route helpers by direct calls: parameters read from a form, paging, rows turned into
 * JSON, search patterns and PNG codes. Parameter cases wrap a form in Params and pass its request
 * to the helper. Database cases open their own Database, fill one table and compare what comes
 * back. Where several inputs share a check they stand in a table of rows, so a new case is usually
 * one more row.
 */
#include "routes/route_helpers.h"

#include "database.h"

#include <gtest/gtest.h>

using namespace vantrel::standin;
using Json = nlohmann::ordered_json;

namespace {

// A request that carries nothing but form items. Members are initialised in the order they are
// declared, so raw must stay above request, whose initialiser uses it.
struct Params
{
    LoggedRequest raw;
    RouteRequest request{raw, {}, {}, nullptr, std::nullopt};

    explicit Params(FormItems form) { request.form = std::move(form); }
};

} // namespace

TEST(RouteHelpers, ParametersInTheirTextForm)
{
    // The text "null" counts as no value, both as a number and as a text. "12a" is refused whole,
    // not read as 12, and one bad entry refuses a whole id list. The repeated 12 in "12,15,12" is
    // dropped.
    Params p({{"rid", "12"}, {"none", "null"}, {"bad", "12a"}, {"ids", "12,15,12"}, {"badIds", "1,x"}, {"empty", ""}});
    EXPECT_EQ(RouteHelpers::integer(p.request, "rid"), 12);
    EXPECT_FALSE(RouteHelpers::integer(p.request, "none"));
    EXPECT_FALSE(RouteHelpers::integer(p.request, "bad"));
    EXPECT_FALSE(RouteHelpers::text(p.request, "none"));
    EXPECT_FALSE(RouteHelpers::isGiven(p.request, "missing"));
    EXPECT_EQ(RouteHelpers::ids(p.request, "ids"), (QList<qint64>{12, 15}));
    EXPECT_FALSE(RouteHelpers::ids(p.request, "badIds"));
    // An empty text is a list without ids, which differs from the missing result a malformed list
    // gives.
    EXPECT_EQ(RouteHelpers::ids(p.request, "empty"), QList<qint64>());
}

TEST(RouteHelpers, Paging)
{
    struct Row
    {
        FormItems form;
        qint64 offset;
        qint64 limit;
    };
    // A negative offset becomes 0 and a limit of 100000 is cut to 500. Page 3 of 10 starts at (3 -
    // 1) * 10 = 20. Page 0 is read as the first page, and 20 is the limit when none is sent.
    const Row rows[] = {
        {{}, 0, 20},
        {{{"offset", "40"}, {"limit", "20"}}, 40, 20},
        {{{"offset", "-5"}, {"limit", "100000"}}, 0, 500},
        {{{"pageNum", "3"}, {"pageSize", "10"}}, 20, 10},
        {{{"pageNum", "0"}}, 0, 20},
    };
    for (const Row &row : rows) {
        Params p(row.form);
        // The presence of pageNum picks the reader, so the empty form goes through offsetPage.
        const bool numbered = RouteHelpers::isGiven(p.request, "pageNum");
        const auto page = numbered ? RouteHelpers::numberedPage(p.request) : RouteHelpers::offsetPage(p.request);
        EXPECT_EQ(page.offset, row.offset);
        EXPECT_EQ(page.limit, row.limit);
    }
}

// A page binds its slice of a statement, cuts rows in hand the same way,
// and counts the pages the numbered lists answer as "total".
TEST(RouteHelpers, PageCutsStatementsAndRowsAlike)
{
    Database db;
    QString error;
    ASSERT_TRUE(db.open({}, &error)) << error.toStdString();
    db.exec("CREATE TABLE t (id INTEGER)");
    Json rows = Json::array();
    for (int id = 1; id <= 7; ++id) {
        db.exec("INSERT INTO t VALUES (?)", {id});
        rows.push_back({{"id", id}});
    }
    // Seven rows in pages of 3 make 3 pages, the last holding only id 7. An offset of 9 lies past
    // the end: the slice is empty but the page count stays 3, as it depends on the limit and not
    // on the offset.
    const struct
    {
        RouteHelpers::Page page;
        std::vector<int> ids;
        qint64 pages;
    } cases[] = {
        {{0, 3}, {1, 2, 3}, 3},
        {{6, 3}, {7}, 3},
        {{9, 3}, {}, 3},
        {{0, 7}, {1, 2, 3, 4, 5, 6, 7}, 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.page.offset);
        QVariantList values;
        // sql() is given values to bind into, so the statement has to be built before values goes
        // to selectList. ORDER BY matters because the lists are compared in order.
        const QString sql = "SELECT id FROM t ORDER BY id" + c.page.sql(values);
        const Json fromStore = RouteHelpers::selectList(db, sql, values, {{"id", "id"}});
        const Json fromHand = c.page.slice(rows);
        Json expected = Json::array();
        for (int id : c.ids)
            expected.push_back({{"id", id}});
        EXPECT_EQ(fromStore, expected);
        EXPECT_EQ(fromHand, expected);
        EXPECT_EQ(c.page.pagesOf(7), c.pages);
    }
    // No rows make no pages, not one empty page. The extra parentheses keep the comma inside the
    // braces from splitting the macro's arguments.
    EXPECT_EQ((RouteHelpers::Page{0, 20}.pagesOf(0)), 0);
}

TEST(RouteHelpers, CheckedNumberedPageRefusesWhatItCannotPage)
{
    // Here page 0 throws, where numberedPage would take it as the first page. 100001 is one above
    // the maximum passed below, and the last row lacks pageNum.
    const struct
    {
        FormItems form;
        bool ok;
    } cases[] = {
        {{{"pageNum", "2"}, {"size", "10"}}, true},
        {{{"pageNum", "0"}, {"size", "10"}}, false},
        {{{"pageNum", "1"}, {"size", "0"}}, false},
        {{{"pageNum", "1"}, {"size", "100001"}}, false},
        {{{"size", "10"}}, false},
    };
    for (const auto &c : cases) {
        Params p(c.form);
        if (c.ok) {
            const auto page = RouteHelpers::checkedNumberedPage(p.request, "size", 100000);
            // Page 2 of 10 starts at (2 - 1) * 10 = 10. These figures fit the one accepted row;
            // another accepted row would need its own expected values.
            EXPECT_EQ(page.offset, 10);
            EXPECT_EQ(page.limit, 10);
        } else {
            EXPECT_THROW(RouteHelpers::checkedNumberedPage(p.request, "size", 100000), ParamError);
        }
    }
}

TEST(RouteHelpers, RecordsCarryTheKindsTheReadersWant)
{
    Database db;
    QString error;
    ASSERT_TRUE(db.open({}, &error)) << error.toStdString();
    db.exec("CREATE TABLE t (id INTEGER, time INTEGER, price REAL, title TEXT, extra TEXT, gone TEXT)");
    // The invalid QVariant is stored as SQL NULL and must come back as JSON null, although its
    // column is declared as Text.
    db.exec("INSERT INTO t VALUES (?, ?, ?, ?, ?, ?)",
            {7, 1700000000000LL, 30.0, QStringLiteral("标题"), QStringLiteral("{\"a\":[1]}"), QVariant()});
    using K = RouteHelpers::Kind;
    const RouteHelpers::Columns columns = {{"id", "id"}, {"time", "time", K::NumericText}, {"price", "price", K::Real},
                                           {"title", "title", K::Text}, {"extra", "extra", K::Json},
                                           {"gone", "gone", K::Text}};
    const Json record = RouteHelpers::selectOne(db, "SELECT " + RouteHelpers::select(columns) + " FROM t", {}, columns);
    // Comparing the dumped text also pins key order, the quotes around time and the ".0" of the
    // price, which a comparison of JSON values could let pass.
    EXPECT_EQ(record.dump(),
              R"({"id":7,"time":"1700000000000","price":30.0,"title":"标题","extra":{"a":[1]},"gone":null})");
    // The table holds only id 7. A query without a row gives a discarded value, which callers can
    // tell from a JSON null.
    EXPECT_TRUE(RouteHelpers::selectOne(db, "SELECT id FROM t WHERE id = ?", {8}, {{"id", "id"}}).is_discarded());
}

TEST(RouteHelpers, MiniCodesArePngDataUrisOfTheirPages)
{
    const QString a = RouteHelpers::miniCode("combo/detail", "id=1", 240);
    EXPECT_TRUE(a.startsWith("data:image/png;base64,"));
    const QByteArray png = QByteArray::fromBase64(a.mid(a.indexOf(',') + 1).toLatin1());
    // Every PNG file begins with the byte 0x89 and the letters PNG.
    EXPECT_TRUE(png.startsWith("\x89PNG"));
    // Equal bytes show that the code holds the page path and its query joined by "?" behind the
    // vantrel scheme.
    EXPECT_EQ(png, RouteHelpers::qrPng("vantrel://combo/detail?id=1", 240));
    EXPECT_NE(a, RouteHelpers::miniCode("combo/detail", "id=2", 240));
}

// A search word is matched as typed: the wildcards of LIKE and its escape
// character in a word match only themselves.
TEST(RouteHelpers, LikeContainsMatchesTheWordLiterally)
{
    Database db;
    QString error;
    ASSERT_TRUE(db.open(QString(), &error)) << error.toStdString();
    db.exec(QStringLiteral("CREATE TABLE t (title TEXT)"));
    // The titles come in pairs, one with a special character and one that an unescaped pattern
    // would match too: "0%" would also find "500 off", and "_" would find every title.
    for (const char *title : {"50% off", "500 off", "a_b", "axb", "back\\slash", "backslash"})
        db.exec(QStringLiteral("INSERT INTO t (title) VALUES (?)"), {QString::fromUtf8(title)});

    const struct
    {
        const char *word;
        QStringList titles;
    } cases[] = {
        {"%", {"50% off"}},
        {"0%", {"50% off"}},
        {"_", {"a_b"}},
        {"\\", {"back\\slash"}},
        {"off", {"50% off", "500 off"}},
        {"", {"50% off", "500 off", "a_b", "axb", "back\\slash", "backslash"}},
    };
    for (const auto &c : cases) {
        // The C++ literal '\\' reaches SQL as a single backslash, which must be the character
        // likeContains escapes with. Ordering by rowid gives the order of insertion, in which the
        // expected titles are listed.
        QSqlQuery q = db.exec(QStringLiteral("SELECT title FROM t WHERE title LIKE ? ESCAPE '\\' ORDER BY rowid"),
                              {RouteHelpers::likeContains(QString::fromUtf8(c.word))});
        QStringList found;
        while (q.next())
            found << q.value(0).toString();
        EXPECT_EQ(found, c.titles) << c.word;
    }
}
