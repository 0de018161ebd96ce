/*
 * Turns a layout file's JSON into a Layout and back. parseLayout() reads the page, the font and
 * then the bands with their items, using an ObjectReader per JSON object that checks types and
 * ranges and refuses keys that were not taken. A fault throws a LayoutError naming the file and
 * the place, so a caller gets a whole layout or none. layoutJson() writes keys the reader knows;
 * both directions share kindNames, alignNames, bandName() and sourceKey(), so a name changed there
 * changes for reading and writing alike.
 */
#include "LayoutFormat.h"

#include "PlantIdentity.h"
#include "PrintTexts.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

#include <cmath>

namespace mixyard::print {

namespace t = texts::print;

namespace {

// Allowance for rounding when an item's bottom is compared with its band: 0.1 + 0.2 gives slightly
// more than 0.3 as a double, and an item that exactly fills a 0.3 mm band must not be refused.
constexpr double tolerance = 1e-6; // mm

// choice() turns the file's name into the kind and kindName() the kind into the name. A kind
// without an entry here would be refused on reading and written with an empty name.
const std::pair<ItemKind, const char*> kindNames[] = {
    {ItemKind::Text, "text"},         {ItemKind::Field, "field"}, {ItemKind::Value, "value"},
    {ItemKind::Setting, "setting"},   {ItemKind::Line, "line"},   {ItemKind::Box, "box"},
    {ItemKind::Approval, "approval"}, {ItemKind::Chart, "chart"}, {ItemKind::Identity, "identity"},
};

const std::pair<Align, const char*> alignNames[] = {
    {Align::Left, "left"}, {Align::Center, "center"}, {Align::Right, "right"}};

// One JSON object being read: every key is taken at most once, and the keys left over at the
// end are unknown. Errors name the file and the place (`where`).
class ObjectReader {
public:
    ObjectReader(const QJsonObject& object, const QString& file, QString where)
        : object_(object), file_(file), where_(std::move(where))
    {
    }

    [[noreturn]] void fail(const QString& message) const
    {
        throw LayoutError(file_, where_.isEmpty() ? message : where_ + QStringLiteral(": ") + message);
    }
    [[noreturn]] void bad(const QString& key, const QString& why) const
    {
        // Both arguments go into one arg() call, which replaces them in a single pass; chained
        // calls would also replace a %1 or %2 that came from the file's own text.
        fail(QString::fromUtf8(t::badValue).arg(key, why));
    }

    bool has(const QString& key) const { return object_.contains(key); }

    QJsonValue take(const QString& key)
    {
        // Marked as taken even when the key is absent, which does no harm: finish() looks only at
        // keys the object has.
        taken_.insert(key);
        return object_.value(key);
    }

    // The fallback is returned unchecked, even outside min and max, so a caller with such a
    // fallback must itself make sure that the key is there. An explicit null is not absent and
    // fails as not being a number. Both limits are allowed values.
    double number(const QString& key, double fallback, double min, double max)
    {
        const QJsonValue v = take(key);
        if (v.isUndefined())
            return fallback;
        if (!v.isDouble())
            bad(key, QStringLiteral("숫자가 아닙니다"));
        const double d = v.toDouble();
        if (!std::isfinite(d) || d < min || d > max)
            bad(key, QStringLiteral("%1 ~ %2 사이여야 합니다").arg(min).arg(max));
        return d;
    }

    QString text(const QString& key, const QString& fallback)
    {
        const QJsonValue v = take(key);
        if (v.isUndefined())
            return fallback;
        if (!v.isString())
            bad(key, QStringLiteral("문자열이 아닙니다"));
        return v.toString();
    }

    QString requiredText(const QString& key)
    {
        if (!has(key))
            fail(QString::fromUtf8(t::missingKey).arg(key));
        const QString s = text(key, {});
        // Only the literal text of a text item may be blank; the other sources name something to
        // look up. The value is returned with its spaces untouched.
        if (s.trimmed().isEmpty() && key != QLatin1String("text"))
            bad(key, QStringLiteral("비어 있습니다"));
        return s;
    }

    bool flag(const QString& key, bool fallback)
    {
        const QJsonValue v = take(key);
        if (v.isUndefined())
            return fallback;
        if (!v.isBool())
            bad(key, QStringLiteral("true 또는 false여야 합니다"));
        return v.toBool();
    }

    QJsonObject object(const QString& key)
    {
        const QJsonValue v = take(key);
        if (v.isUndefined())
            return {};
        if (!v.isObject())
            bad(key, QStringLiteral("객체가 아닙니다"));
        return v.toObject();
    }

    // Compares the value with each name exactly, case included. A value that is not a string reads
    // as empty text and so matches none. The loop gathers the names for the error message, and
    // since bad() throws, no return is needed after it.
    template <class Enum, std::size_t N>
    Enum choice(const QString& key, Enum fallback, const std::pair<Enum, const char*> (&names)[N])
    {
        const QJsonValue v = take(key);
        if (v.isUndefined())
            return fallback;
        QStringList allowed;
        for (const auto& [value, name] : names) {
            if (v.toString() == QLatin1String(name))
                return value;
            allowed << QString::fromLatin1(name);
        }
        bad(key, allowed.join(QStringLiteral(", ")) + QStringLiteral(" 중 하나여야 합니다"));
    }

    // Every key of the object must have been taken.
    void finish() const
    {
        // To be called after the last read, as a key read later would be reported as unknown.
        for (auto it = object_.begin(); it != object_.end(); ++it) {
            if (!taken_.contains(it.key()))
                fail(QString::fromUtf8(t::unknownKey).arg(it.key()));
        }
    }

    const QString& file() const { return file_; }
    const QString& where() const { return where_; }

private:
    QJsonObject object_;
    QString file_;
    QString where_;
    QSet<QString> taken_;
};

// Without a font object the item keeps Font's own defaults. A given one may be partial: size falls
// back to the default, bold to false and the family to empty.
Font readFont(ObjectReader& item)
{
    Font font;
    if (!item.has(QStringLiteral("font")))
        return font;
    ObjectReader r(item.object(QStringLiteral("font")), item.file(), item.where() + QStringLiteral(", font"));
    font.family = r.text(QStringLiteral("family"), {});
    font.size = r.number(QStringLiteral("size"), font.size, 1, 200);
    font.bold = r.flag(QStringLiteral("bold"), false);
    r.finish();
    return font;
}

Format readFormat(ObjectReader& item)
{
    Format format;
    if (!item.has(QStringLiteral("format")))
        return format;
    ObjectReader r(item.object(QStringLiteral("format")), item.file(), item.where() + QStringLiteral(", format"));
    // Left unset when absent, which differs from 0: zero decimals is a setting of its own and is
    // written back by writeItem().
    if (r.has(QStringLiteral("decimals"))) {
        const double d = r.number(QStringLiteral("decimals"), 0, 0, 6);
        // JSON has a single number type, so whole numbers are checked by hand: 2.0 passes, while
        // 2.5 is refused because floor gives 2.
        if (d != std::floor(d))
            r.bad(QStringLiteral("decimals"), QStringLiteral("정수가 아닙니다"));
        format.decimals = static_cast<int>(d);
    }
    format.thousands = r.flag(QStringLiteral("thousands"), false);
    format.blankZero = r.flag(QStringLiteral("blankZero"), false);
    format.date = r.text(QStringLiteral("date"), {});
    if (r.has(QStringLiteral("part"))) {
        const double d = r.number(QStringLiteral("part"), 1, 1, 9);
        if (d != std::floor(d))
            r.bad(QStringLiteral("part"), QStringLiteral("정수가 아닙니다"));
        format.part = static_cast<int>(d);
    }
    format.plant = r.flag(QStringLiteral("plant"), false);
    r.finish();
    return format;
}

Item readItem(const QJsonValue& value, const QString& file, BandKind band, int index, double bandHeight)
{
    QString where = QString::fromUtf8(t::itemAt).arg(bandTitle(band)).arg(index + 1);
    if (!value.isObject())
        throw LayoutError(file, where + QStringLiteral(": ") + QString::fromUtf8(t::notAnObject));
    const QJsonObject object = value.toObject();
    // The id only helps to name the item in errors here; an id of another type is passed over and
    // then refused by text() below.
    if (object.value(QStringLiteral("id")).isString())
        where += QStringLiteral(" \"%1\"").arg(object.value(QStringLiteral("id")).toString());
    ObjectReader r(object, file, where);

    Item item;
    item.id = r.text(QStringLiteral("id"), {});
    // choice() would quietly take Text for a missing kind, so its absence is caught first.
    if (!r.has(QStringLiteral("kind")))
        r.fail(QString::fromUtf8(t::missingKey).arg(QStringLiteral("kind")));
    item.kind = r.choice(QStringLiteral("kind"), ItemKind::Text, kindNames);
    // The kind decides which key holds the source, so it has to be read before it. A key of
    // another kind, such as "field" on a text item, stays untaken and fails in finish().
    const QString key = sourceKey(item.kind);
    if (!key.isEmpty())
        item.source = r.requiredText(key);
    // Names of values and identity lines are checked against their lists at once; field, setting
    // and chart names are accepted here as they stand.
    if (item.kind == ItemKind::Value && !programValueNames().contains(item.source))
        r.bad(key, QStringLiteral("알 수 없는 값 \"%1\"").arg(item.source));
    if (item.kind == ItemKind::Identity && !identityNames().contains(item.source))
        r.bad(key, QString::fromUtf8(t::unknownIdentity).arg(item.source, identityNames().join(QStringLiteral(", "))));
    item.when = r.text(QStringLiteral("when"), {});

    // True for every kind with a source key, charts included. Such items need at least 0.1 mm each
    // way, while lines, boxes and approvals may have 0, as a flat line does.
    const bool drawsText = !key.isEmpty();
    item.x = r.number(QStringLiteral("x"), 0, 0, 2000);
    item.y = r.number(QStringLiteral("y"), 0, 0, 2000);
    item.width = r.number(QStringLiteral("width"), 0, drawsText ? 0.1 : 0, 2000);
    item.height = r.number(QStringLiteral("height"), 0, drawsText ? 0.1 : 0, 2000);
    // number() lets the fallback 0 through for a missing key despite the 0.1 minimum, so missing
    // sizes are caught here. When both are missing, the message names width.
    if (drawsText && (!object.contains(QStringLiteral("width")) || !object.contains(QStringLiteral("height"))))
        r.fail(QString::fromUtf8(t::missingKey)
                   .arg(object.contains(QStringLiteral("width")) ? QStringLiteral("height") : QStringLiteral("width")));
    // In an 18 mm band, an item at y 12 fits with a height of 6; with 6.5 it ends at 18.5 and is
    // refused.
    if (item.y + item.height > bandHeight + tolerance)
        r.fail(QString::fromUtf8(t::itemOutsideBand).arg(bandHeight));
    item.font = readFont(r);
    item.align = r.choice(QStringLiteral("align"), Align::Left, alignNames);
    item.format = readFormat(r);
    item.lineWidth = r.number(QStringLiteral("lineWidth"), item.lineWidth, 0, 10);
    item.titleHeight = r.number(QStringLiteral("titleHeight"), item.titleHeight, 0, 2000);
    r.finish();
    return item;
}

Band readBand(ObjectReader& top, BandKind kind)
{
    Band band;
    const QString name = bandName(kind);
    if (!top.has(name))
        return band;
    ObjectReader r(top.object(name), top.file(), bandTitle(kind) + QStringLiteral(" 밴드"));
    // Read before the items, which are checked against it. With the key left out the height is 0,
    // so a text item, being at least 0.1 mm high, is refused.
    band.height = r.number(QStringLiteral("height"), 0, 0, 2000);
    const QJsonValue items = r.take(QStringLiteral("items"));
    if (!items.isUndefined() && !items.isArray())
        r.bad(QStringLiteral("items"), QStringLiteral("배열이 아닙니다"));
    // The items are taken but not yet parsed, so an unknown key of the band is reported before a
    // fault inside an item.
    r.finish();
    const QJsonArray array = items.toArray();
    for (int i = 0; i < array.size(); ++i)
        band.items.push_back(readItem(array.at(i), top.file(), kind, i, band.height));
    return band;
}

Page readPage(ObjectReader& top)
{
    Page page;
    if (!top.has(QStringLiteral("page")))
        return page;
    ObjectReader r(top.object(QStringLiteral("page")), top.file(), QStringLiteral("page"));
    page.size = r.text(QStringLiteral("size"), page.size);
    static const QStringList sizes = {QStringLiteral("A3"), QStringLiteral("A4"),     QStringLiteral("A5"),
                                      QStringLiteral("B5"), QStringLiteral("Letter"), QStringLiteral("custom")};
    if (!sizes.contains(page.size))
        r.bad(QStringLiteral("size"), sizes.join(QStringLiteral(", ")) + QStringLiteral(" 중 하나여야 합니다"));
    const bool custom = page.size == QLatin1String("custom");
    if (custom && (!r.has(QStringLiteral("width")) || !r.has(QStringLiteral("height"))))
        r.fail(QString::fromUtf8(t::missingKey)
                   .arg(r.has(QStringLiteral("width")) ? QStringLiteral("height") : QStringLiteral("width")));
    // Width and height are taken only for a custom page. On a named size such as A4 they stay
    // untaken, and finish() refuses them as unknown keys.
    if (custom) {
        page.width = r.number(QStringLiteral("width"), 0, 10, 2000);
        page.height = r.number(QStringLiteral("height"), 0, 10, 2000);
    }
    static const std::pair<bool, const char*> orientations[] = {{false, "portrait"}, {true, "landscape"}};
    page.landscape = r.choice(QStringLiteral("orientation"), false, orientations);
    if (r.has(QStringLiteral("margins"))) {
        ObjectReader m(r.object(QStringLiteral("margins")), top.file(), QStringLiteral("page, margins"));
        page.marginLeft = m.number(QStringLiteral("left"), page.marginLeft, 0, 200);
        page.marginTop = m.number(QStringLiteral("top"), page.marginTop, 0, 200);
        page.marginRight = m.number(QStringLiteral("right"), page.marginRight, 0, 200);
        page.marginBottom = m.number(QStringLiteral("bottom"), page.marginBottom, 0, 200);
        m.finish();
    }
    r.finish();
    return page;
}

QJsonObject writeItem(const Item& item)
{
    QJsonObject o;
    if (!item.id.isEmpty())
        o.insert(QStringLiteral("id"), item.id);
    o.insert(QStringLiteral("kind"), kindName(item.kind));
    const QString key = sourceKey(item.kind);
    if (!key.isEmpty())
        o.insert(key, item.source);
    o.insert(QStringLiteral("x"), item.x);
    o.insert(QStringLiteral("y"), item.y);
    o.insert(QStringLiteral("width"), item.width);
    o.insert(QStringLiteral("height"), item.height);
    if (!key.isEmpty()) {
        QJsonObject font{{QStringLiteral("size"), item.font.size}, {QStringLiteral("bold"), item.font.bold}};
        if (!item.font.family.isEmpty())
            font.insert(QStringLiteral("family"), item.font.family);
        o.insert(QStringLiteral("font"), font);
        for (const auto& [align, name] : alignNames) {
            if (align == item.align)
                o.insert(QStringLiteral("align"), QString::fromLatin1(name));
        }
        QJsonObject format{{QStringLiteral("thousands"), item.format.thousands},
                           {QStringLiteral("blankZero"), item.format.blankZero}};
        // Tests whether a number is set and not its value, so zero decimals are written too.
        if (item.format.decimals)
            format.insert(QStringLiteral("decimals"), *item.format.decimals);
        if (!item.format.date.isEmpty())
            format.insert(QStringLiteral("date"), item.format.date);
        if (item.format.part)
            format.insert(QStringLiteral("part"), *item.format.part);
        if (item.format.plant)
            format.insert(QStringLiteral("plant"), true);
        o.insert(QStringLiteral("format"), format);
    } else {
        o.insert(QStringLiteral("lineWidth"), item.lineWidth);
    }
    if (!item.when.isEmpty())
        o.insert(QStringLiteral("when"), item.when);
    // An approval has no source key, so it took the branch above and has its line width; the font,
    // which that branch leaves out, is added here with the title height.
    if (item.kind == ItemKind::Approval) {
        o.insert(QStringLiteral("titleHeight"), item.titleHeight);
        QJsonObject font{{QStringLiteral("size"), item.font.size}, {QStringLiteral("bold"), item.font.bold}};
        if (!item.font.family.isEmpty())
            font.insert(QStringLiteral("family"), item.font.family);
        o.insert(QStringLiteral("font"), font);
    }
    return o;
}

} // namespace

LayoutError::LayoutError(const QString& file, const QString& message, std::source_location where)
    : ProgramError(QString::fromUtf8(t::layoutError).arg(file, message).toStdString(), "인쇄 양식 읽기", where)
{
}

QString bandTitle(BandKind kind)
{
    switch (kind) {
    case BandKind::Header:
        return QString::fromUtf8(t::headerBand);
    case BandKind::Detail:
        return QString::fromUtf8(t::detailBand);
    case BandKind::Summary:
        break;
    }
    return QString::fromUtf8(t::summaryBand);
}

// These names are keys in the layout files and parts of the editor's object names, such as
// headerHeight. Changing one makes existing files fail with an unknown key.
QString bandName(BandKind kind)
{
    switch (kind) {
    case BandKind::Header:
        return QStringLiteral("header");
    case BandKind::Detail:
        return QStringLiteral("detail");
    case BandKind::Summary:
        break;
    }
    return QStringLiteral("summary");
}

QString kindName(ItemKind kind)
{
    for (const auto& [k, name] : kindNames) {
        if (k == kind)
            return QString::fromLatin1(name);
    }
    return {};
}

// Empty for kinds without a source. The emptiness is itself a rule: readItem() then drops the
// minimum size, and writeItem() writes a line width in place of font, align and format.
QString sourceKey(ItemKind kind)
{
    switch (kind) {
    case ItemKind::Text:
        return QStringLiteral("text");
    case ItemKind::Field:
        return QStringLiteral("field");
    case ItemKind::Value:
        return QStringLiteral("value");
    case ItemKind::Setting:
        return QStringLiteral("setting");
    case ItemKind::Chart:
        return QStringLiteral("chart");
    case ItemKind::Identity:
        return QStringLiteral("identity");
    case ItemKind::Line:
    case ItemKind::Box:
    case ItemKind::Approval:
        break;
    }
    return {};
}

Layout parseLayout(const QByteArray& json, const QString& file)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError)
        throw LayoutError(file, QString::fromUtf8(t::jsonError).arg(error.offset).arg(error.errorString()));
    if (!doc.isObject())
        throw LayoutError(file, QString::fromUtf8(t::notAnObject));

    ObjectReader top(doc.object(), file, {});
    Layout layout;
    layout.page = readPage(top);
    // At the top level this key holds a family name as a string; inside an item the same key holds
    // an object.
    layout.fontFamily = top.text(QStringLiteral("font"), layout.fontFamily);
    for (BandKind kind : allBands)
        layout.band(kind) = readBand(top, kind);
    top.finish();
    return layout;
}

QByteArray layoutJson(const Layout& layout)
{
    const Page& p = layout.page;
    QJsonObject page{
        {QStringLiteral("size"), p.size},
        {QStringLiteral("orientation"), p.landscape ? QStringLiteral("landscape") : QStringLiteral("portrait")},
        {QStringLiteral("margins"), QJsonObject{{QStringLiteral("left"), p.marginLeft},
                                                {QStringLiteral("top"), p.marginTop},
                                                {QStringLiteral("right"), p.marginRight},
                                                {QStringLiteral("bottom"), p.marginBottom}}}};
    // Sizes of a page that is not custom must stay out, as readPage() would refuse them. A page
    // switched from custom to A4 in the editor keeps its numbers in memory but loses them in the
    // file.
    if (p.size == QLatin1String("custom")) {
        page.insert(QStringLiteral("width"), p.width);
        page.insert(QStringLiteral("height"), p.height);
    }
    QJsonObject top{{QStringLiteral("page"), page}, {QStringLiteral("font"), layout.fontFamily}};
    // Every band is written, empty ones too. Items keep their order, which is also the numbering
    // that errors use when the file is read again.
    for (BandKind kind : allBands) {
        const Band& band = layout.band(kind);
        QJsonArray items;
        for (const Item& item : band.items)
            items.append(writeItem(item));
        top.insert(bandName(kind),
                   QJsonObject{{QStringLiteral("height"), band.height}, {QStringLiteral("items"), items}});
    }
    return QJsonDocument(top).toJson(QJsonDocument::Indented);
}

} // namespace mixyard::print
