#pragma once

#include <QString>
#include <QUrl>

namespace vantrel {

// The outside addresses the home page, its help pane and the settings open:
// the product web site, the help centre, the customer-service chat, the
// function manual and the help page of good add-on pack offers. Settings
// with built-in defaults, declared once here.
class HomeLinks
{
public:
    static HomeLinks &shared();

    QString productSite() const { return _productSite; }
    QString helpCentre() const { return _helpCentre; }
    QString customerService() const { return _customerService; }
    QString functionManual() const { return _functionManual; }
    QString packExamples() const { return _packExamples; }
    // The help page on sorting a group's photos into members.
    QString photoSortingHelp() const { return _photoSortingHelp; }
    void setPhotoSortingHelp(const QString &url) { _photoSortingHelp = url; }
    // The payment merchant platform that the wallet's "前往" opens.
    QString merchantPlatform() const { return _merchantPlatform; }
    void setMerchantPlatform(const QString &url) { _merchantPlatform = url; }
    // Signing links of the merchant application that start with this are
    // the platform's own code pictures; others are drawn as QR codes.
    QString signQrImagePrefix() const { return _signQrImagePrefix; }
    void setSignQrImagePrefix(const QString &url) { _signQrImagePrefix = url; }
    // The bank-branch-code lookup that "不知道联行号？" opens.
    QString bankBranchLookup() const { return _bankBranchLookup; }
    void setBankBranchLookup(const QString &url) { _bankBranchLookup = url; }

    void setProductSite(const QString &url) { _productSite = url; }
    void setHelpCentre(const QString &url) { _helpCentre = url; }
    void setCustomerService(const QString &url) { _customerService = url; }
    void setFunctionManual(const QString &url) { _functionManual = url; }
    void setPackExamples(const QString &url) { _packExamples = url; }
    void resetToDefaults();

    // Opens the address with the system's default handler (http and https
    // only); a failure shows nothing.
    static void open(const QString &url);
    // The same for https addresses only.
    static void openHttps(const QString &url);

private:
    HomeLinks();

    QString _productSite;
    QString _helpCentre;
    QString _customerService;
    QString _functionManual;
    QString _packExamples;
    QString _merchantPlatform;
    QString _signQrImagePrefix;
    QString _bankBranchLookup;
    QString _photoSortingHelp;
};

} // namespace vantrel
