/*
 * Draws a solution report as an SVG document built in memory and returned as a string. A first
 * pass over the routes fixes the time span, the tick step, the window lanes and from those the
 * picture's height; a second pass writes the elements in painting order, background first and
 * route rows last. The drawing helpers share one writer, which keeps a stack of open elements, so
 * each open needs its close, and attributes must come before an element's text or children. Layout
 * maps times to horizontal pixels for axis, bars and windows alike, which keeps them aligned.
 */
#include "solution/Timeline.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <libxml/xmlwriter.h>

namespace fleet {
namespace {

// A thin C++ face on libxml2's text writer; it writes into a memory buffer.
class SvgWriter {
  public:
    // The buffer is created first because the writer appends to it. If the constructor throws, the
    // destructor does not run, but the already built buffer_ member still frees its memory.
    SvgWriter() : buffer_(xmlBufferCreate(), xmlBufferFree) {
        writer_ = xmlNewTextWriterMemory(buffer_.get(), 0);
        if (writer_ == nullptr)
            throw std::runtime_error("cannot create an XML writer");
        xmlTextWriterSetIndent(writer_, 1);
        xmlTextWriterSetIndentString(writer_, reinterpret_cast<const xmlChar*>(" "));
        xmlTextWriterStartDocument(writer_, nullptr, "UTF-8", nullptr);
    }
    // The writer is freed here, before the buffer_ member is destroyed, since freeing it can still
    // flush output into that buffer. After finish() the pointer is null and nothing is left to do.
    ~SvgWriter() {
        if (writer_ != nullptr)
            xmlFreeTextWriter(writer_);
    }
    // A copy would hold the same raw writer pointer and free it a second time.
    SvgWriter(const SvgWriter&) = delete;
    SvgWriter& operator=(const SvgWriter&) = delete;

    void open(const char* name) { xmlTextWriterStartElement(writer_, text(name)); }
    void close() { xmlTextWriterEndElement(writer_); }
    // libxml2 escapes characters such as & and < here and in content(), so callers pass plain
    // text. An attribute can only be added while the start tag is still open, that is, before
    // content() or a nested open().
    void attribute(const char* name, const std::string& value) {
        xmlTextWriterWriteAttribute(writer_, text(name), text(value.c_str()));
    }
    void attribute(const char* name, double value) { attribute(name, number(value)); }
    void content(const std::string& value) {
        xmlTextWriterWriteString(writer_, text(value.c_str()));
    }
    // Ends the document and hands out its text; call it once and last, because the writer is gone
    // afterwards. Freeing the writer before reading the buffer makes sure that everything pending
    // has been flushed, and the null pointer keeps the destructor from freeing it again.
    std::string finish() {
        xmlTextWriterEndDocument(writer_);
        xmlFreeTextWriter(writer_);
        writer_ = nullptr;
        return std::string(reinterpret_cast<const char*>(xmlBufferContent(buffer_.get())),
                           static_cast<std::size_t>(xmlBufferLength(buffer_.get())));
    }

    // Two decimals keep coordinates to a hundredth of a pixel and the file small.
    static std::string number(double value) {
        char out[32];
        std::snprintf(out, sizeof out, "%.2f", value);
        return out;
    }

  private:
    static const xmlChar* text(const char* value) {
        return reinterpret_cast<const xmlChar*>(value);
    }
    std::unique_ptr<xmlBuffer, void (*)(xmlBufferPtr)> buffer_;
    xmlTextWriterPtr writer_ = nullptr;
};

// The pattern must hold exactly one conversion for a double; a result longer than 63 characters is
// cut.
std::string format(const char* pattern, double a) {
    char out[64];
    std::snprintf(out, sizeof out, pattern, a);
    return out;
}

// Road times are seconds from the start of the day; sea times stay numbers.
std::string clockText(double t, Fleet fleet) {
    if (fleet == Fleet::Sea)
        return format("%.1f", t);
    // Rounding to whole seconds comes before the split, so minutes and seconds never show as 60:
    // 3725.4 becomes 3725 and then 1:02:05. Hours do not wrap at midnight, so 90000 gives
    // 25:00:00.
    const long seconds = std::lround(t);
    char out[32];
    std::snprintf(out, sizeof out, "%ld:%02ld:%02ld", seconds / 3600, (seconds / 60) % 60,
                  seconds % 60);
    return out;
}

// Colour of a speed: a ramp from dark blue (lowest) over green to yellow (highest).
std::string speedColour(double speed, double lowest, double highest) {
    static const int stops[][3] = {
        {68, 1, 84}, {59, 82, 139}, {33, 145, 140}, {94, 201, 98}, {253, 231, 37}};
    // An empty speed range gives the middle colour instead of a division by zero. The clamp keeps
    // speeds outside the range on the end colours.
    double f = highest > lowest ? (speed - lowest) / (highest - lowest) : 0.5;
    f = std::clamp(f, 0.0, 1.0) * 4.0;
    // Picks the ramp segment, of which there are four between five colours. The limit of 3 matters
    // at the top speed: f is 4.0 there, so i stays 3, u becomes 1 and the result is the last
    // colour without reading past the table.
    const int i = std::min(3, static_cast<int>(f));
    const double u = f - i;
    char out[8];
    int rgb[3];
    for (int c = 0; c < 3; ++c)
        rgb[c] = static_cast<int>(std::lround(stops[i][c] + u * (stops[i + 1][c] - stops[i][c])));
    std::snprintf(out, sizeof out, "#%02x%02x%02x", rgb[0], rgb[1], rgb[2]);
    return out;
}

// A step of 1, 2 or 5 times a power of ten (seconds: also 15 and 30 minutes,
// whole hours) that gives about `wanted` ticks over `span`.
double tickStep(double span, int wanted, Fleet fleet) {
    const double raw = span / wanted;
    // Takes the first listed step that is not below the raw one: a span of 34000 s with 12 wanted
    // gives 2833.3 and so 3600. Spans too long for the list get half-day steps, however many ticks
    // that makes.
    if (fleet == Fleet::Road) {
        for (double step : {60.0, 300.0, 600.0, 900.0, 1800.0, 3600.0, 7200.0, 10800.0, 21600.0}) {
            if (step >= raw)
                return step;
        }
        return 43200.0;
    }
    // The power of ten at or below the raw step; the floor of 1e-9 keeps the logarithm defined for
    // a zero span. A span of 100 with 12 wanted gives raw 8.33 and power 1, so 1, 2 and 5 are too
    // small and 10 is returned.
    const double power = std::pow(10.0, std::floor(std::log10(std::max(raw, 1e-9))));
    for (double m : {1.0, 2.0, 5.0, 10.0}) {
        if (m * power >= raw)
            return m * power;
    }
    return 10.0 * power;
}

// Lanes for the window bars of a row, taken first-fit in visiting order, so
// that no two windows in one lane overlap and the lanes read like the route.
std::vector<int> windowLanes(const RouteReport& route, int& laneCount) {
    // The stored pointers refer to the route's own customers, which outlive this call. The result
    // runs parallel to route.customers, and a route without customers gives no lanes.
    std::vector<std::vector<const StopReport*>> lanes;
    std::vector<int> lane;
    for (const StopReport& s : route.customers) {
        std::size_t l = 0;
        for (; l < lanes.size(); ++l) {
            bool free = true;
            for (const StopReport* other : lanes[l])
                free = free && (s.due < other->ready || other->due < s.ready);
            if (free)
                break;
        }
        if (l == lanes.size())
            lanes.emplace_back();
        lanes[l].push_back(&s);
        lane.push_back(static_cast<int>(l));
    }
    laneCount = static_cast<int>(lanes.size());
    return lane;
}

// Linear map from time to pixels: start lands at 150 and end at 1250. The end must stay above the
// start, or x() divides by zero; the default of 1.0 ensures this even for a report without routes.
struct Layout {
    double left = 150.0;  // room for the row labels
    double width = 1100.0;
    double start = 0.0;
    double end = 1.0;
    double x(double t) const { return left + (t - start) / (end - start) * width; }
};

// A row takes the bar, a gap of 4, its lanes and the row gap, so two lanes need 16 + 4 + 22 + 14 =
// 56 pixels. The height sum, the row advance and writeWindows all rely on this same arithmetic.
constexpr double kBarHeight = 16.0;
constexpr double kLaneHeight = 11.0;
constexpr double kRowGap = 14.0;

// Defines the two fills that other elements refer to by id, "speed-scale" and "waiting"; renaming
// one here breaks its url(#...) uses.
void writeDefs(SvgWriter& svg, double lowest, double highest) {
    svg.open("defs");
    svg.open("linearGradient");
    svg.attribute("id", "speed-scale");
    // Nine samples hit each of the five ramp colours exactly at even k and the midpoints at odd k,
    // so the legend's gradient follows the colours that speedColour gives the bars.
    for (int k = 0; k <= 8; ++k) {
        svg.open("stop");
        svg.attribute("offset", format("%.3f", k / 8.0));
        svg.attribute("stop-color",
                      speedColour(lowest + (highest - lowest) * k / 8.0, lowest, highest));
        svg.close();
    }
    svg.close();
    svg.open("pattern");
    svg.attribute("id", "waiting");
    svg.attribute("width", "6");
    svg.attribute("height", "6");
    svg.attribute("patternUnits", "userSpaceOnUse");
    svg.attribute("patternTransform", "rotate(45)");
    svg.open("rect");
    svg.attribute("width", "6");
    svg.attribute("height", "6");
    svg.attribute("fill", "#eeeeee");
    svg.close();
    svg.open("line");
    svg.attribute("x1", "0");
    svg.attribute("y1", "0");
    svg.attribute("x2", "0");
    svg.attribute("y2", "6");
    svg.attribute("stroke", "#aaaaaa");
    svg.attribute("stroke-width", "2");
    svg.close();
    svg.close();
    svg.close();
}

void writeText(SvgWriter& svg, double x, double y, const std::string& value,
               const char* anchor = "start", const char* size = "12") {
    svg.open("text");
    svg.attribute("x", x);
    svg.attribute("y", y);
    svg.attribute("font-size", size);
    // "start" is SVG's default anchor, so it is left out.
    if (std::string(anchor) != "start")
        svg.attribute("text-anchor", anchor);
    svg.content(value);
    svg.close();
}

void writeRect(SvgWriter& svg, double x, double y, double w, double h, const std::string& fill,
               const std::string& tooltip) {
    svg.open("rect");
    svg.attribute("x", x);
    svg.attribute("y", y);
    // SVG does not allow a negative width, so one is drawn as zero.
    svg.attribute("width", std::max(w, 0.0));
    svg.attribute("height", h);
    svg.attribute("fill", fill);
    if (!tooltip.empty()) {
        // Browsers show a title child as the tooltip of its parent, so it has to be written before
        // the rect is closed.
        svg.open("title");
        svg.content(tooltip);
        svg.close();
    }
    svg.close();
}

void writeLegend(SvgWriter& svg, double y, double lowest, double highest, Fleet fleet) {
    const bool road = fleet == Fleet::Road;
    const double x0 = 150.0;
    writeText(svg, x0, y + 12, road ? "driving speed (m/s):" : "driving speed:");
    const double barX = x0 + 130.0;
    const double barW = 260.0;
    writeRect(svg, barX, y + 2, barW, 12, "url(#speed-scale)", "");
    for (int k = 0; k <= 4; ++k) {
        const double v = lowest + (highest - lowest) * k / 4.0;
        writeText(svg, barX + barW * k / 4.0, y + 26, format("%.2f", v), "middle", "9");
    }
    // The second scale converts with 3.6 km/h per m/s, so 20 m/s reads as 72 km/h. Sea speeds
    // carry no unit and get no such line.
    if (road) {
        writeText(svg, barX + barW / 2, y + 37,
                  format("%.0f", lowest * 3.6) + " to " + format("%.0f", highest * 3.6) + " km/h",
                  "middle", "9");
    }
    double x = barX + barW + 60.0;
    writeRect(svg, x, y + 2, 24, 12, "url(#waiting)", "");
    writeText(svg, x + 30, y + 12, "waiting");
    x += 100.0;
    writeRect(svg, x, y + 2, 24, 12, "#333333", "");
    writeText(svg, x + 30, y + 12, "service");
    x += 100.0;
    svg.open("line");
    svg.attribute("x1", x);
    svg.attribute("y1", y + 8);
    svg.attribute("x2", x + 24);
    svg.attribute("y2", y + 8);
    svg.attribute("stroke", "#d9822b");
    svg.attribute("stroke-width", "3");
    svg.close();
    writeText(svg, x + 30, y + 12, "time window (start of service)");
}

}  // namespace

namespace {

// The time axis: grid lines over all rows from `top` down to `height`, labels above them.
void writeTimeAxis(SvgWriter& svg, const Layout& layout, double step, double top, double height,
                   Fleet fleet) {
    svg.open("g");
    svg.attribute("class", "axis");
    // Repeated addition can carry t slightly past the end, and the small slack keeps the last grid
    // line from being lost to that.
    for (double t = layout.start; t <= layout.end + 1e-9; t += step) {
        const double x = layout.x(t);
        svg.open("line");
        svg.attribute("x1", x);
        svg.attribute("y1", top - 8);
        svg.attribute("x2", x);
        svg.attribute("y2", height - 30);
        svg.attribute("stroke", "#dddddd");
        svg.close();
        writeText(svg, x, top - 12, clockText(t, fleet), "middle", "10");
    }
    writeText(
        svg, layout.left + layout.width / 2, height - 10,
        fleet == Fleet::Road ? "time (h:mm:ss from the start of the day)" : "time (instance units)",
        "middle", "11");
    svg.close();
}

// The speeds of a route's legs as one bar, with its waits and services.
struct Bar {
    const Layout& layout;
    double y;
    double lowest;
    double highest;
    Fleet fleet;
};

void writeLeg(SvgWriter& svg, const Bar& bar, const RouteReport& route, std::size_t k) {
    const LegReport& leg = route.legs[k];
    const Fleet fleet = bar.fleet;
    // Leg k ends at customer k, and the leg after the last customer ends at the return to the
    // depot. The start of driving is not stored but counted back from the arrival by the travel
    // time.
    const double arrival =
        k < route.customers.size() ? route.customers[k].arrival : route.returnTime;
    const double driveStart = arrival - leg.travelTime;
    std::string tip = "leg " + std::to_string(leg.from) + " -> " + std::to_string(leg.to) + ": " +
                      std::to_string(leg.distance) + (fleet == Fleet::Road ? " m at " : " at ") +
                      format("%.3f", leg.speed) + (fleet == Fleet::Road ? " m/s" : "") + ", " +
                      clockText(driveStart, fleet) + " to " + clockText(arrival, fleet) +
                      ", fuel cost " + format("%.4f", leg.fuelCost);
    if (fleet == Fleet::Road)
        tip += ", load " + std::to_string(leg.load) + " kg";
    const Layout& layout = bar.layout;
    writeRect(svg, layout.x(driveStart), bar.y, layout.x(arrival) - layout.x(driveStart),
              kBarHeight, speedColour(leg.speed, bar.lowest, bar.highest), tip);
}

void writeStop(SvgWriter& svg, const Bar& bar, const StopReport& s) {
    const Layout& layout = bar.layout;
    const Fleet fleet = bar.fleet;
    const double y = bar.y;
    if (s.waiting > 0.0) {
        writeRect(svg, layout.x(s.arrival), y, layout.x(s.start) - layout.x(s.arrival), kBarHeight,
                  "url(#waiting)",
                  "waiting at " + std::to_string(s.node) + ": " + clockText(s.arrival, fleet) +
                      " to " + clockText(s.start, fleet));
    }
    writeRect(svg, layout.x(s.start), y, layout.x(s.departure) - layout.x(s.start), kBarHeight,
              "#333333",
              "customer " + std::to_string(s.node) + ": service " + clockText(s.start, fleet) +
                  " to " + clockText(s.departure, fleet) + ", window " + clockText(s.ready, fleet) +
                  " to " + clockText(s.due, fleet) + ", demand " + std::to_string(s.demand));
    const double serviceWidth = layout.x(s.departure) - layout.x(s.start);
    const std::string label = std::to_string(s.node);
    // Allows about 7 pixels per digit: a three-digit number needs a service block of at least 21
    // pixels to be written inside it in white, otherwise it goes in small type above the bar.
    if (serviceWidth >= 7.0 * static_cast<double>(label.size())) {
        svg.open("text");
        svg.attribute("x", (layout.x(s.start) + layout.x(s.departure)) / 2);
        svg.attribute("y", y + 12);
        svg.attribute("font-size", "10");
        svg.attribute("text-anchor", "middle");
        svg.attribute("fill", "white");
        svg.content(label);
        svg.close();
    } else {
        writeText(svg, layout.x(s.start), y - 2, label, "middle", "8");
    }
}

// The windows, one thin bar per customer in its lane under the route's bar,
// with a tick at the start of service.
void writeWindows(SvgWriter& svg, const Bar& bar, const RouteReport& route,
                  const std::vector<int>& lanes) {
    const Layout& layout = bar.layout;
    const Fleet fleet = bar.fleet;
    const double laneTop = bar.y + kBarHeight + 4.0;
    for (std::size_t k = 0; k < route.customers.size(); ++k) {
        const StopReport& s = route.customers[k];
        // The lanes must come from windowLanes for this same route, as they are looked up by
        // customer position. The extra 8 pixels leave room for the number above the line.
        const double ly = laneTop + lanes[k] * kLaneHeight + 8.0;
        writeText(svg, layout.x(s.ready) + 1.0, ly - 2.5, std::to_string(s.node), "start", "7");
        svg.open("line");
        svg.attribute("x1", layout.x(s.ready));
        svg.attribute("y1", ly);
        // A window whose ends fall together is still drawn one pixel wide, so that it stays
        // visible.
        svg.attribute("x2", std::max(layout.x(s.due), layout.x(s.ready) + 1.0));
        svg.attribute("y2", ly);
        svg.attribute("stroke", "#d9822b");
        svg.attribute("stroke-width", "3");
        svg.open("title");
        svg.content("window of customer " + std::to_string(s.node) + ": " +
                    clockText(s.ready, fleet) + " to " + clockText(s.due, fleet));
        svg.close();
        svg.close();
        svg.open("line");
        svg.attribute("x1", layout.x(s.start));
        svg.attribute("y1", ly - 2.5);
        svg.attribute("x2", layout.x(s.start));
        svg.attribute("y2", ly + 2.5);
        svg.attribute("stroke", "#333333");
        svg.attribute("stroke-width", "1.5");
        svg.close();
    }
}

void writeRoute(SvgWriter& svg, const Bar& bar, const RouteReport& route, std::size_t r,
                const std::vector<int>& lanes) {
    svg.open("g");
    svg.attribute("class", "vehicle");
    svg.attribute("id", "vehicle-" + std::to_string(r + 1));
    writeText(svg, 10, bar.y + 12, "vehicle " + std::to_string(r + 1));
    writeText(svg, 10, bar.y + 24, format("cost %.2f", route.cost), "start", "9");
    // Legs and stops alternate along the bar. The closing leg back to the depot has no customer
    // after it, so the loop ends there before indexing past the customers.
    for (std::size_t k = 0; k < route.legs.size(); ++k) {
        writeLeg(svg, bar, route, k);
        if (k >= route.customers.size())
            break;
        writeStop(svg, bar, route.customers[k]);
    }
    writeWindows(svg, bar, route, lanes);
    svg.close();
}

}  // namespace

std::string timelineSvg(const SolutionReport& report, const CostModel& model) {
    const Fleet fleet = report.fleet;
    Layout layout;
    for (const RouteReport& route : report.routes) {
        layout.end = std::max(layout.end, route.returnTime);
        // Windows may close long after the last vehicle is back, so they stretch the axis too.
        for (const StopReport& s : route.customers)
            layout.end = std::max(layout.end, s.due);
    }
    // The step is chosen from the raw span, then the end is rounded up to a whole step so that the
    // axis closes on a labelled line: 34000 s with a step of 3600 becomes 36000.
    const double step = tickStep(layout.end - layout.start, 12, fleet);
    layout.end = std::ceil(layout.end / step) * step;

    const double lowest = model.lowerSpeed;
    // With equal speed limits the range is widened by 1, which keeps the colour scale and the
    // legend from collapsing to a single value.
    const double highest = model.upperSpeed > lowest ? model.upperSpeed : lowest + 1.0;

    std::vector<std::vector<int>> lanes;
    std::vector<int> laneCounts;
    for (const RouteReport& route : report.routes) {
        int count = 0;
        lanes.push_back(windowLanes(route, count));
        laneCounts.push_back(count);
    }
    const double top = 110.0;
    double height = top;
    for (int count : laneCounts)
        height += kBarHeight + 4.0 + count * kLaneHeight + kRowGap;
    // Space below the rows for the axis caption; the grid lines stop 30 pixels above the bottom
    // edge.
    height += 40.0;
    const double totalWidth = layout.left + layout.width + 40.0;

    SvgWriter svg;
    svg.open("svg");
    svg.attribute("xmlns", "http://www.w3.org/2000/svg");
    svg.attribute("width", totalWidth);
    svg.attribute("height", height);
    svg.attribute("viewBox",
                  "0 0 " + SvgWriter::number(totalWidth) + " " + SvgWriter::number(height));
    svg.attribute("font-family", "sans-serif");
    writeDefs(svg, lowest, highest);
    // SVG paints in document order, so the background comes first, and the axis is written before
    // the routes so that their bars cover the grid lines.
    writeRect(svg, 0, 0, totalWidth, height, "white", "");

    std::string heading = report.program + ": " + report.instance + ", " +
                          std::to_string(report.customers) + " customers, " +
                          std::to_string(report.routes.size()) + " routes, " + report.status;
    if (report.objective)
        heading += format(", objective %.6g", *report.objective);
    writeText(svg, 10, 22, heading, "start", "15");
    writeLegend(svg, 36, lowest, highest, fleet);
    if (report.routes.empty())
        writeText(svg, layout.left, top + 10, "no solution");
    writeTimeAxis(svg, layout, step, top, height, fleet);

    double y = top;
    for (std::size_t r = 0; r < report.routes.size(); ++r) {
        writeRoute(svg, Bar{layout, y, lowest, highest, fleet}, report.routes[r], r, lanes[r]);
        // Must advance by the same amount that was added to the height for this route, or rows
        // would drift out of the picture.
        y += kBarHeight + 4.0 + laneCounts[r] * kLaneHeight + kRowGap;
    }
    svg.close();
    return svg.finish();
}

}  // namespace fleet
