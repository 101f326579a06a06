/*
 * Reads an RSS update feed with Sparkle attributes in two passes. The XML pass collects each
 * item's raw fields from the first unprefixed channel and throws for a document that is not well
 * formed, has no RSS root or has no channel. The second pass drops items for another channel or
 * another system, fills each version from the other, keeps only items whose versions are valid,
 * and picks each item's download page. newestItem then chooses among the kept items by display
 * version.
 */
#include "platform/updates/AppcastParser.h"

#include "platform/updates/UpdateError.h"
#include "platform/updates/VersionNumber.h"

#include <QXmlStreamReader>

// Elements and attributes are matched by this namespace URI, so any prefix the feed binds to it
// works.
const QString AppcastParser::sparkleNamespace =
    QStringLiteral("http://www.andymatuschak.org/xml-namespaces/sparkle");

namespace {
// An item as written, before the fallbacks between its fields are applied.
struct RawItem {
    QString title;
    QString link;
    QString version;
    QString shortVersion;
    QString enclosureUrl;
    QString enclosureVersion;
    QString enclosureShortVersion;
    QString enclosureOs;
    // Set by the first enclosure; later enclosures of the same item are skipped.
    bool hasEnclosure = false;
    // Set when the item carries a sparkle channel element; parse() drops such items.
    bool onOwnChannel = false;
};

// The text of the current element, with any child elements skipped and surrounding whitespace
// removed; it consumes the element's end.
QString text(QXmlStreamReader& xml) {
    return xml.readElementText(QXmlStreamReader::SkipChildElements).trimmed();
}

// Called on an item's start element; reads its children until the item's end element.
RawItem readItem(QXmlStreamReader& xml) {
    RawItem item;
    while (xml.readNextStartElement()) {
        const QStringView name = xml.name();
        const QStringView space = xml.namespaceUri();
        if (space.isEmpty() && name == u"title") {
            item.title = text(xml);
        } else if (space.isEmpty() && name == u"link") {
            item.link = text(xml);
        } else if (space.isEmpty() && name == u"enclosure" && !item.hasEnclosure) {
            item.hasEnclosure = true;
            const QXmlStreamAttributes attributes = xml.attributes();
            item.enclosureUrl = attributes.value(QLatin1String("url")).trimmed().toString();
            item.enclosureVersion =
                attributes.value(AppcastParser::sparkleNamespace, QLatin1String("version"))
                    .trimmed()
                    .toString();
            item.enclosureShortVersion =
                attributes.value(AppcastParser::sparkleNamespace, QLatin1String("shortVersionString"))
                    .trimmed()
                    .toString();
            item.enclosureOs =
                attributes.value(AppcastParser::sparkleNamespace, QLatin1String("os")).trimmed().toString();
            // The enclosure's content is skipped, so the loop resumes at the item's next child.
            xml.skipCurrentElement();
        } else if (space == AppcastParser::sparkleNamespace && name == u"version") {
            item.version = text(xml);
        } else if (space == AppcastParser::sparkleNamespace && name == u"shortVersionString") {
            item.shortVersion = text(xml);
        } else if (space == AppcastParser::sparkleNamespace && name == u"channel") {
            item.onOwnChannel = true;
            xml.skipCurrentElement();
        } else {
            xml.skipCurrentElement();
        }
    }
    return item;
}

// A reference that does not parse gives an empty QUrl rather than the feed's own address; a
// relative one is taken against the feed's address.
QUrl resolved(const QUrl& feedUrl, const QString& reference) {
    const QUrl url(reference);
    return url.isValid() ? feedUrl.resolved(url) : QUrl();
}
} // namespace

QList<AppcastItem> AppcastParser::parse(const QByteArray& data, const QUrl& feedUrl) {
    QXmlStreamReader xml(data);
    // A document with no element at all, or one broken before its root, is refused.
    if (!xml.readNextStartElement()) {
        throw UpdateError::invalidFeed(xml.hasError() ? xml.errorString()
                                                      : QStringLiteral("the document is empty"));
    }
    if (xml.name() != u"rss" || !xml.namespaceUri().isEmpty()) {
        throw UpdateError::invalidFeed(QStringLiteral("it is not an RSS feed"));
    }
    bool sawChannel = false;
    QString channelLink;
    QList<RawItem> rawItems;
    while (xml.readNextStartElement()) {
        // Only the first unprefixed channel is read; other root children and later channels are
        // skipped.
        if (xml.name() != u"channel" || !xml.namespaceUri().isEmpty() || sawChannel) {
            xml.skipCurrentElement();
            continue;
        }
        sawChannel = true;
        while (xml.readNextStartElement()) {
            // Prefixed children of the channel, the Sparkle ones included, are ignored.
            if (!xml.namespaceUri().isEmpty()) {
                xml.skipCurrentElement();
            } else if (xml.name() == u"link") {
                channelLink = text(xml);
            } else if (xml.name() == u"item") {
                rawItems.append(readItem(xml));
            } else {
                xml.skipCurrentElement();
            }
        }
    }
    // Read to the end, so that a broken tail counts as a broken feed.
    while (!xml.atEnd()) {
        xml.readNext();
    }
    if (xml.hasError()) {
        throw UpdateError::invalidFeed(xml.errorString());
    }
    if (!sawChannel) {
        throw UpdateError::invalidFeed(QStringLiteral("the feed has no channel"));
    }

    QList<AppcastItem> items;
    for (const RawItem& raw : std::as_const(rawItems)) {
        if (raw.onOwnChannel) {
            continue;
        }
        // An enclosure that names no system is kept, as is "linux" in any case; "macos" or
        // "windows" drops the item.
        if (!raw.enclosureOs.isEmpty() && raw.enclosureOs.compare(u"linux", Qt::CaseInsensitive) != 0) {
            continue;
        }
        AppcastItem item;
        item.title = raw.title;
        // Example: an item with only a shortVersionString of 2.1 on its enclosure gets 2.1 as its
        // display version, and 2.1 again as its version through the fallback below.
        item.versionString = !raw.version.isEmpty() ? raw.version : raw.enclosureVersion;
        item.displayVersionString =
            !raw.shortVersion.isEmpty() ? raw.shortVersion : raw.enclosureShortVersion;
        if (item.versionString.isEmpty()) {
            item.versionString = item.displayVersionString;
        }
        if (item.displayVersionString.isEmpty()) {
            item.displayVersionString = item.versionString;
        }
        // Checked after the fallbacks, so a version taken over from the other field must be valid
        // as well.
        if (!VersionNumber::isValid(item.versionString) ||
            !VersionNumber::isValid(item.displayVersionString)) {
            continue;
        }
        // The item's link wins over its enclosure, and both win over the channel's link. With none
        // of them, or with a reference that does not parse, downloadPage stays empty.
        if (!raw.link.isEmpty()) {
            item.downloadPage = resolved(feedUrl, raw.link);
        } else if (!raw.enclosureUrl.isEmpty()) {
            item.downloadPage = resolved(feedUrl, raw.enclosureUrl);
        } else if (!channelLink.isEmpty()) {
            item.downloadPage = resolved(feedUrl, channelLink);
        }
        items.append(item);
    }
    return items;
}

// Compares display versions. On a tie the earlier item stays, since only a strictly greater one
// replaces it; an empty list gives no item.
std::optional<AppcastItem> AppcastParser::newestItem(const QList<AppcastItem>& items) {
    std::optional<AppcastItem> newest;
    for (const AppcastItem& item : items) {
        if (!newest || VersionNumber::compare(item.displayVersionString, newest->displayVersionString) > 0) {
            newest = item;
        }
    }
    return newest;
}
