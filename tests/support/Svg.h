#pragma once

#include <string>

#include <libxml/parser.h>
#include <libxml/xpath.h>
#include <libxml/xpathInternals.h>

namespace fleet::testing {

// Elements that an XPath expression (prefix "s" for the SVG namespace) finds
// in an SVG document; -1 when it does not parse as XML.
inline int countInSvg(const std::string& svg, const char* xpath) {
    xmlDocPtr doc = xmlReadMemory(svg.data(), static_cast<int>(svg.size()), "timeline.svg", nullptr,
                                  XML_PARSE_NONET);
    if (doc == nullptr)
        return -1;
    xmlXPathContextPtr context = xmlXPathNewContext(doc);
    xmlXPathRegisterNs(context, reinterpret_cast<const xmlChar*>("s"),
                       reinterpret_cast<const xmlChar*>("http://www.w3.org/2000/svg"));
    xmlXPathObjectPtr found =
        xmlXPathEvalExpression(reinterpret_cast<const xmlChar*>(xpath), context);
    const int count =
        found != nullptr && found->nodesetval != nullptr ? found->nodesetval->nodeNr : 0;
    xmlXPathFreeObject(found);
    xmlXPathFreeContext(context);
    xmlFreeDoc(doc);
    return count;
}

}  // namespace fleet::testing
