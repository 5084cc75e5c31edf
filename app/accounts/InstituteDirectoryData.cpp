// The organisation's institutes, their mail domains and the endpoints the
// account forms pre-fill. Deployment data: replace the rows, keep the shape.
#include "accounts/InstituteDirectory.h"

#include <QList>

namespace InstituteDirectory {

namespace {

struct Entry
{
    Institute institute;
    QStringList domains;
};

const QString kWendalDomain = QStringLiteral("wendal.orvandel.example");

QList<Entry> entries()
{
    const auto institute = [](const char *name, const char *shortName) {
        return Institute{QString::fromUtf8(name), QString::fromUtf8(shortName), false};
    };
    return {
        {institute("Wendal Institute of Cell Biology", "Wendal"), {kWendalDomain, QStringLiteral("wendal-lab.example")}},
        {institute("Orvandel Head Office", "Orvandel"), {QStringLiteral("orvandel.example")}},
        {institute("Harth Institute for Neurobiology", "HIN"), {QStringLiteral("hin.orvandel.example")}},
        {institute("Orvandel Institute for Plant Genetics", "OIPG"),
         {QStringLiteral("oipg.orvandel.example"), QStringLiteral("plantgenetics.example")}},
        {institute("Kessler Institute for Structural Biology", "KISB"), {QStringLiteral("kisb.orvandel.example")}},
        {institute("Institute for Marine Microbiology", "IMM"),
         {QStringLiteral("imm.orvandel.example"), QStringLiteral("marine-micro.example")}},
        {institute("Orvandel Institute for Immunology", "OII"), {QStringLiteral("oii.orvandel.example")}},
        {institute("Talvik Institute of Biochemistry", "Talvik"), {QStringLiteral("talvik.orvandel.example")}},
        {institute("Institute for Developmental Biology", "IDB"), {QStringLiteral("idb.orvandel.example")}},
        {institute("Orvandel Institute for Evolutionary Ecology", "OIEE"),
         {QStringLiteral("oiee.orvandel.example"), QStringLiteral("evo-ecology.example")}},
        {institute("Brightmoor Institute for Chemical Physics", "BICP"), {QStringLiteral("bicp.orvandel.example")}},
        {institute("Institute for Computational Genomics", "ICG"), {QStringLiteral("icg.orvandel.example")}},
        {institute("Orvandel Institute for Infection Biology", "OIIB"), {QStringLiteral("oiib.orvandel.example")}},
        {institute("Selmar Institute for Biophysics", "Selmar"),
         {QStringLiteral("selmar.orvandel.example"), QStringLiteral("selmar-biophysics.example")}},
        {institute("Institute for Metabolism Research", "IMR"), {QStringLiteral("imr.orvandel.example")}},
        {institute("Orvandel Institute for Brain Research", "OIBR"), {QStringLiteral("oibr.orvandel.example")}},
        {institute("Institute for Terrestrial Microbiology", "ITM"), {QStringLiteral("itm.orvandel.example")}},
        {institute("Orvandel Institute for Aging Biology", "OIAB"), {QStringLiteral("oiab.orvandel.example")}},
        {institute("Orvandel Institute for Chromatin Research", "OICR"), {QStringLiteral("oicr.orvandel.example")}},
        {institute("University of Wendal", "Uni Wendal"),
         {QStringLiteral("uni-wendal.example"), QStringLiteral("wendal-university.example")}},
        {Institute{QStringLiteral("Private mail provider"), QStringLiteral("Private"), true},
         {
             QStringLiteral("gmail.com"),       QStringLiteral("googlemail.com"), QStringLiteral("outlook.com"),
             QStringLiteral("hotmail.com"),     QStringLiteral("hotmail.de"),     QStringLiteral("live.com"),
             QStringLiteral("live.de"),         QStringLiteral("msn.com"),        QStringLiteral("yahoo.com"),
             QStringLiteral("yahoo.de"),        QStringLiteral("ymail.com"),      QStringLiteral("aol.com"),
             QStringLiteral("gmx.de"),          QStringLiteral("gmx.net"),        QStringLiteral("gmx.com"),
             QStringLiteral("gmx.at"),          QStringLiteral("web.de"),         QStringLiteral("t-online.de"),
             QStringLiteral("posteo.de"),       QStringLiteral("mailbox.org"),    QStringLiteral("protonmail.com"),
             QStringLiteral("proton.me"),       QStringLiteral("freenet.de"),     QStringLiteral("fastmail.com"),
             QStringLiteral("zoho.com"),
         }},
    };
}

} // namespace

const QHash<QString, Institute> &byDomain()
{
    static const QHash<QString, Institute> table = [] {
        QHash<QString, Institute> built;
        // A domain listed twice takes the later entry's institute.
        for (const Entry &entry : entries()) {
            for (const QString &domain : entry.domains)
                built.insert(domain, entry.institute);
        }
        return built;
    }();
    return table;
}

const QHash<QString, QString> &ewsEndpointByDomain()
{
    static const QHash<QString, QString> table{
        {kWendalDomain, QStringLiteral("https://mail.wendal.orvandel.example/EWS/Exchange.asmx")},
    };
    return table;
}

const QHash<QString, QString> &collaborationEndpointByDomain()
{
    static const QHash<QString, QString> table{
        {kWendalDomain, QStringLiteral("https://lab.wendal.orvandel.example/")},
    };
    return table;
}

QString wendalDomain()
{
    return kWendalDomain;
}

QString wendalEWSEndpoint()
{
    return ewsEndpointByDomain().value(kWendalDomain);
}

} // namespace InstituteDirectory
