#include "domain/PersonPosition.h"

namespace {

constexpr RawValue::Entry<PersonPosition> kPersonPositionRawTexts[] = {
    {PersonPosition::none, u""},
    {PersonPosition::pi, u"pi"},
    {PersonPosition::seniorScientist, u"senior_scientist"},
    {PersonPosition::staffScientist, u"staff_scientist"},
    {PersonPosition::postdoc, u"postdoc"},
    {PersonPosition::phdStudent, u"phd_student"},
    {PersonPosition::studentAssistant, u"student_assistant"},
    {PersonPosition::masterStudent, u"master_student"},
    {PersonPosition::bachelorStudent, u"bachelor_student"},
    {PersonPosition::intern, u"intern"},
    {PersonPosition::technician, u"technician"},
    {PersonPosition::labManager, u"lab_manager"},
    {PersonPosition::administration, u"administration"},
    {PersonPosition::guestScientist, u"guest_scientist"},
    {PersonPosition::collaborator, u"collaborator"},
    {PersonPosition::other, u"other"},
};

struct Titles
{
    PersonPosition position;
    QStringView title;
    QStringView shortTitle;
};

// `none` shows an em dash (U+2014) in both forms.
constexpr Titles kTitles[] = {
    {PersonPosition::none, u"\u2014", u"\u2014"},
    {PersonPosition::pi, u"PI", u"PI"},
    {PersonPosition::seniorScientist, u"Senior Scientist", u"Senior"},
    {PersonPosition::staffScientist, u"Staff Scientist", u"Staff Scientist"},
    {PersonPosition::postdoc, u"Postdoc", u"Postdoc"},
    {PersonPosition::phdStudent, u"PhD Student", u"PhD"},
    {PersonPosition::studentAssistant, u"HiWi / Student Assistant", u"HiWi"},
    {PersonPosition::masterStudent, u"Master Student", u"MSc"},
    {PersonPosition::bachelorStudent, u"Bachelor Student", u"BSc"},
    {PersonPosition::intern, u"Intern", u"Intern"},
    {PersonPosition::technician, u"Technician", u"Technician"},
    {PersonPosition::labManager, u"Lab Manager", u"Lab manager"},
    {PersonPosition::administration, u"Administration", u"Administration"},
    {PersonPosition::guestScientist, u"Guest Scientist", u"Guest"},
    {PersonPosition::collaborator, u"Collaborator", u"Collaborator"},
    {PersonPosition::other, u"Other", u"Other"},
};

const Titles &titlesOf(PersonPosition position)
{
    for (const Titles &entry : kTitles) {
        if (entry.position == position)
            return entry;
    }
    Q_UNREACHABLE();
    return kTitles[0];
}

} // namespace

QString toRaw(PersonPosition position)
{
    return RawValue::text(kPersonPositionRawTexts, position);
}

template<>
std::optional<PersonPosition> fromRaw<PersonPosition>(const QString &raw)
{
    return RawValue::find(kPersonPositionRawTexts, raw);
}

QList<PersonPosition> allPersonPositions()
{
    return RawValue::cases(kPersonPositionRawTexts);
}

QString title(PersonPosition position)
{
    return titlesOf(position).title.toString();
}

QString shortTitle(PersonPosition position)
{
    return titlesOf(position).shortTitle.toString();
}
