// The customer merge: how candidates are labelled and narrowed while typing,
// when a search or a merge is sent at all, exactly what a merge sends, and
// that a refused merge keeps what the user typed and chose.
#include "controller/customer/customer_merge_controller.h"
#include "service/customer/customer_service.h"
#include "support/service_fixture.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace vantrel;
using namespace vantrel::standin;

namespace {

// Two levels of check share this code. A plain test calls the merge controller's static functions
// on hand-built customers, while the fixture tests sign in, read real customers from the service,
// drive a controller through typing, picking and sending, and then compare its state with the
// request log. The log accumulates within a test, so checks that nothing was sent have to come
// before the first request that is meant to go out.
Customer detailCustomer(const char *name, std::optional<QString> mobile = std::nullopt, std::optional<qint64> id = {})
{
    Customer customer;
    customer.nickname = QString::fromUtf8(name);
    customer.mobileNum = std::move(mobile);
    customer.id = id;
    return customer;
}

TEST(DetailMerge, LabelsAndNarrowsCandidates)
{
    const Customer withMobile = detailCustomer("AB", QStringLiteral("13800001111"));
    const Customer bare = detailCustomer("林晓");
    EXPECT_EQ(CustomerMergeController::buildLabelStr(withMobile), QStringLiteral("AB（13800001111）"));
    EXPECT_EQ(CustomerMergeController::buildLabelStr(bare), QStringLiteral("林晓"));
    // A mobile that is present but holds a null string must label like an absent one, without
    // empty brackets.
    EXPECT_EQ(CustomerMergeController::buildLabelStr(detailCustomer("空", QString())), QStringLiteral("空"));

    // Matching works in both directions and ignores case: "ab" finds AB, and "AB 的朋友" is kept
    // because the typed text contains the nickname. The mobile follows the same rule, so "0000111"
    // lies inside 13800001111, while "139" fits neither field. Blank text filters nothing out.
    const struct
    {
        const Customer &candidate;
        const char *text;
        bool kept;
    } cases[] = {
        {withMobile, "", true},           {withMobile, "   ", true},        {withMobile, "ab", true},
        {withMobile, "0000111", true},    {withMobile, "AB 的朋友", true}, {withMobile, "我是AB", true},
        {withMobile, "电话13800001111号", true}, {withMobile, "139", false}, {bare, "林", true},
        {bare, "林晓晓", true},           {bare, "138", false},            {bare, "王", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(CustomerMergeController::matches(c.candidate, QString::fromUtf8(c.text)), c.kept) << c.text;
}

class DetailMergeFlow : public ServiceFixture
{
protected:
    QList<Customer> customers()
    {
        const auto answer = call<QList<Customer>>(
            [](QObject *c, auto done) { CustomerService().getList(0, CustomerSearchDTO(), c, done); });
        // A failed call becomes an empty list, so the size assertions in the tests stop them
        // before any element is read.
        return answer.value.value_or(QList<Customer>{});
    }
    // False means either that merge() declined to start, in which case both outputs stay
    // untouched, or that no callback came within ten seconds. True says only that an ending
    // arrived; the caller must read result to learn which one.
    bool mergeAndWait(CustomerMergeController &merge, std::optional<WriteEnding> &result, std::optional<Customer> &main)
    {
        bool done = false;
        if (!merge.merge([&](WriteEnding ending, const std::optional<Customer> &m) {
                result = ending;
                main = m;
                done = true;
            }))
            return false;
        return waitFor([&] { return done; }, 10000);
    }
};

TEST_F(DetailMergeFlow, SearchesOnlyTextsOfOneToThirtyCharacters)
{
    signInAsMain();
    const QList<Customer> all = customers();
    ASSERT_GE(all.size(), 2);
    CustomerMergeController merge(all.at(0));
    // 31 characters is one over the limit; the 30 checked further down is the longest text
    // accepted.
    merge.setText(QString(31, QLatin1Char('a')));
    EXPECT_EQ(CustomerMergeController::lengthMessage(merge.text()), QStringLiteral("请输入30个字以内"));
    EXPECT_FALSE(merge.search());
    merge.setText(QString());
    EXPECT_FALSE(merge.search());
    EXPECT_TRUE(requestLog().forPath(QStringLiteral("/customer/for/merge/list")).isEmpty());

    merge.setText(all.at(1).nickname);
    EXPECT_TRUE(CustomerMergeController::lengthMessage(QString(30, QLatin1Char('a'))).isEmpty());
    ASSERT_TRUE(merge.search());
    // search() only reports that a request was started; the candidates arrive later.
    ASSERT_TRUE(waitFor([&] { return !merge.candidates().isEmpty(); }));
    const LoggedRequest sent = lastRequest(QStringLiteral("/customer/for/merge/list"));
    EXPECT_TRUE(sent.query.startsWith("srcCustomerId=" + QByteArray::number(*all.at(0).id) + "&word="));
    // The source customer must not be offered as its own merge target.
    for (const Customer &candidate : merge.candidates())
        EXPECT_NE(candidate.id, all.at(0).id);
}

TEST_F(DetailMergeFlow, SendsTheChosenPairOnceAndKeepsTheChoiceWhenRefused)
{
    signInAsMain();
    const QList<Customer> all = customers();
    ASSERT_GE(all.size(), 2);
    const Customer src = all.at(0);
    const Customer main = all.at(1);
    CustomerMergeController merge(src);
    std::optional<WriteEnding> result;
    std::optional<Customer> merged;

    // A choice undone by typing sends nothing.
    merge.pick(main);
    // Picking fills the text with the customer's label, so one extra character makes the text
    // differ from the choice and clears the target.
    merge.setText(merge.text() + QLatin1Char('x'));
    EXPECT_FALSE(merge.target().has_value());
    EXPECT_FALSE(mergeAndWait(merge, result, merged));
    EXPECT_TRUE(requestLog().forPath(QStringLiteral("/customer/merge")).isEmpty());

    merge.pick(main);
    // The fault answers one request only, which is why the same merge can succeed on the second
    // attempt.
    faults().add(QStringLiteral("/customer/merge"), Fault::bodyCode(QStringLiteral("0001"), QStringLiteral("不能合并")));
    ASSERT_TRUE(mergeAndWait(merge, result, merged));
    EXPECT_EQ(result, WriteEnding::Refused);
    EXPECT_EQ(bars, (QList<Bar>{Bar{QStringLiteral("失败："), QStringLiteral("不能合并")}}));
    EXPECT_FALSE(merged.has_value());
    EXPECT_EQ(merge.target()->id, main.id);
    EXPECT_EQ(merge.text(), CustomerMergeController::buildLabelStr(main));

    // There is no new pick here: the retry depends on the target that survived the refusal.
    ASSERT_TRUE(mergeAndWait(merge, result, merged));
    ASSERT_TRUE(merged.has_value());
    EXPECT_EQ(merged->id, main.id);
    const QList<LoggedRequest> sent = requestLog().forPath(QStringLiteral("/customer/merge"));
    // Two requests are the refused one and the retry; the undone choice added none. With source id
    // 7 and target id 9 the body would be srcId=7&targetId=9, so swapping the pair fails the next
    // check.
    ASSERT_EQ(sent.size(), 2);
    EXPECT_EQ(wire(sent.last()), QStringLiteral("srcId=%1&targetId=%2").arg(*src.id).arg(*main.id).toUtf8());
    EXPECT_FALSE(merge.target().has_value());
    EXPECT_TRUE(merge.text().isEmpty());
    const auto gone = call<std::optional<Customer>>(
        [id = *src.id](QObject *c, auto done) { CustomerService().getDetail(id, c, done); });
    // The value is an optional inside an optional: the outer one belongs to the call, the inner
    // one to the customer. The source counts as gone if either is empty.
    EXPECT_FALSE(gone.value && *gone.value);
}

} // namespace
