// Draws the program's built-in pictures and the pictures of the shipped
// "handdrawn" theme. Every picture is vector-drawn on a 16-unit grid and scaled
// to the size asked for, so the icons stay consistent at every size.
//
//   tolvane_draw_pictures <source folder>
//
// writes assets/pictures/*.png and gfx/handdrawn/*.png with its theme.cfg.

#include <QDir>
#include <QFile>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QtMath>

#include <cstdio>
#include <functional>
#include <random>
#include <vector>

namespace {

enum class Style { Clean, Sketch };

// One drawing surface with the look of a style: the clean style has crisp
// outlines and gentle gradients, the sketch style wobbly pencil outlines over
// flat pastel fills.
class Canvas {
public:
    Canvas(QPainter& painter, Style style, int pixels, unsigned seed)
        : p_(painter), style_(style), unit_(pixels / 16.0), random_(seed) {
        p_.setRenderHint(QPainter::Antialiasing, true);
        p_.scale(unit_, unit_);
    }

    Style style() const { return style_; }

    // A closed or open shape with a fill (may be transparent) and an outline.
    void Shape(const QPainterPath& path, QColor fill, QColor outline, qreal width = 1.0) {
        const QPainterPath drawn = style_ == Style::Sketch ? Wobble(path) : path;
        if (fill.alpha() > 0) {
            if (style_ == Style::Clean) {
                QLinearGradient shade(path.boundingRect().topLeft(), path.boundingRect().bottomLeft());
                shade.setColorAt(0, fill.lighter(112));
                shade.setColorAt(1, fill.darker(104));
                p_.fillPath(drawn, shade);
            } else {
                p_.fillPath(drawn, Pastel(fill));
            }
        }
        if (outline.alpha() > 0) Stroke(drawn, outline, width);
    }

    void Line(QPointF a, QPointF b, QColor colour, qreal width = 1.0) {
        QPainterPath path(a);
        path.lineTo(b);
        Stroke(style_ == Style::Sketch ? Wobble(path) : path, colour, width);
    }

    void Stroke(const QPainterPath& path, QColor colour, qreal width) {
        QPen pen(style_ == Style::Sketch ? Pencil(colour) : colour, PenWidth(width), Qt::SolidLine,
                 Qt::RoundCap, Qt::RoundJoin);
        p_.strokePath(path, pen);
    }

    void Text(const QRectF& box, const QString& text, QColor colour, qreal size, bool bold = true) {
        QFont font("DejaVu Sans");
        font.setPixelSize(100);
        font.setBold(bold);
        p_.save();
        // Fonts are sized in pixels of the grid, drawn at 100 px and scaled
        // down so that hinting does not distort the small sizes.
        const qreal scale = size / 100.0;
        p_.translate(box.center());
        p_.scale(scale, scale);
        p_.setFont(font);
        p_.setPen(colour);
        const QRectF big(-box.width() / 2 / scale, -box.height() / 2 / scale, box.width() / scale,
                         box.height() / scale);
        p_.drawText(big, Qt::AlignCenter, text);
        p_.restore();
    }

    QPainter& painter() { return p_; }

private:
    qreal PenWidth(qreal width) const {
        // A 1-unit outline is one device pixel at 16 px and grows more slowly
        // than the picture, so large icons do not look heavy.
        const qreal pixels = width * std::max(1.0, std::sqrt(unit_) * (style_ == Style::Sketch ? 1.25 : 1.0));
        return pixels / unit_;
    }

    static QColor Pastel(QColor c) {
        QColor soft = c.toHsl();
        return QColor::fromHslF(soft.hslHueF() < 0 ? 0 : soft.hslHueF(), soft.hslSaturationF() * 0.75,
                                std::min(0.93, soft.lightnessF() * 0.85 + 0.2), c.alphaF());
    }

    static QColor Pencil(QColor c) {
        QColor dark = c.darker(135);
        dark.setAlphaF(0.9);
        return dark;
    }

    // Pushes the points of a flattened outline a little off their line, the
    // same way on every run.
    QPainterPath Wobble(const QPainterPath& path) {
        std::uniform_real_distribution<qreal> jitter(-0.22, 0.22);
        QPainterPath out;
        for (const QPolygonF& polygon : path.toSubpathPolygons()) {
            if (polygon.isEmpty()) continue;
            std::vector<QPointF> points;
            for (int i = 0; i + 1 < polygon.size(); ++i) {
                const QPointF a = polygon[i], b = polygon[i + 1];
                const int steps = std::max(1, int(QLineF(a, b).length() / 2.5));
                for (int s = 0; s < steps; ++s) points.push_back(a + (b - a) * (qreal(s) / steps));
            }
            points.push_back(polygon.last());
            for (QPointF& point : points) point += QPointF(jitter(random_), jitter(random_));
            const bool closed = polygon.isClosed();
            if (closed) points.back() = points.front();
            out.moveTo(points.front());
            for (size_t i = 1; i < points.size(); ++i) {
                const QPointF mid = (points[i - 1] + points[i]) / 2;
                out.quadTo(points[i - 1], mid);
            }
            out.lineTo(points.back());
            if (closed) out.closeSubpath();
        }
        return out;
    }

    QPainter& p_;
    Style style_;
    qreal unit_;
    std::mt19937 random_;
};

// The palette shared by every picture.
const QColor kInk(52, 61, 74);
const QColor kPaper(252, 252, 250);
const QColor kFolder(240, 184, 64);
const QColor kFolderInk(170, 118, 24);
const QColor kBlue(52, 120, 214);
const QColor kBlueInk(30, 78, 150);
const QColor kGreen(64, 168, 84);
const QColor kGreenInk(36, 110, 52);
const QColor kRed(214, 64, 56);
const QColor kRedInk(150, 36, 32);
const QColor kGrey(150, 158, 170);
const QColor kSky(150, 200, 240);
const QColor kHill(88, 170, 96);
const QColor kSun(250, 200, 60);

QPainterPath RoundRect(qreal x, qreal y, qreal w, qreal h, qreal r) {
    QPainterPath path;
    path.addRoundedRect(QRectF(x, y, w, h), r, r);
    return path;
}

QPainterPath Circle(qreal cx, qreal cy, qreal r) {
    QPainterPath path;
    path.addEllipse(QPointF(cx, cy), r, r);
    return path;
}

// A sheet of paper with a folded top-right corner.
void Sheet(Canvas& c, qreal x, qreal y, qreal w, qreal h, QColor fill = kPaper) {
    const qreal fold = std::min(w, h) * 0.32;
    QPainterPath body;
    body.moveTo(x, y);
    body.lineTo(x + w - fold, y);
    body.lineTo(x + w, y + fold);
    body.lineTo(x + w, y + h);
    body.lineTo(x, y + h);
    body.closeSubpath();
    c.Shape(body, fill, kInk);
    QPainterPath corner;
    corner.moveTo(x + w - fold, y);
    corner.lineTo(x + w - fold, y + fold);
    corner.lineTo(x + w, y + fold);
    c.Shape(corner, QColor(0, 0, 0, 0), kInk, 0.8);
}

void TextLines(Canvas& c, qreal x, qreal y, qreal w, int count, qreal gap = 2.0) {
    for (int i = 0; i < count; ++i) c.Line({x, y + i * gap}, {x + w - (i % 2) * 1.5, y + i * gap}, kGrey, 0.8);
}

void Folder(Canvas& c, qreal x, qreal y, qreal w, qreal h, QColor fill = kFolder) {
    QPainterPath back;
    back.moveTo(x, y + h);
    back.lineTo(x, y + 1);
    back.quadTo(x, y, x + 1, y);
    back.lineTo(x + w * 0.38, y);
    back.lineTo(x + w * 0.48, y + 1.6);
    back.lineTo(x + w - 0.5, y + 1.6);
    back.quadTo(x + w, y + 1.6, x + w, y + 2.2);
    back.lineTo(x + w, y + h);
    back.closeSubpath();
    c.Shape(back, fill.darker(112), kFolderInk);
    c.Shape(RoundRect(x, y + h * 0.34, w, h * 0.66, 0.8), fill, kFolderInk);
}

// A small landscape: the mark of an image.
void Picture(Canvas& c, qreal x, qreal y, qreal w, qreal h) {
    c.Shape(RoundRect(x, y, w, h, 0.6), kSky, kInk);
    QPainterPath hill;
    hill.moveTo(x + 0.5, y + h - 0.5);
    hill.lineTo(x + w * 0.38, y + h * 0.45);
    hill.lineTo(x + w * 0.6, y + h * 0.72);
    hill.lineTo(x + w * 0.75, y + h * 0.58);
    hill.lineTo(x + w - 0.5, y + h - 0.5);
    hill.closeSubpath();
    c.Shape(hill, kHill, QColor(0, 0, 0, 0));
    c.Shape(Circle(x + w * 0.75, y + h * 0.3, std::min(w, h) * 0.13), kSun, QColor(0, 0, 0, 0));
}

// A solid arrow from a to b with a head of the given size.
void Arrow(Canvas& c, QPointF a, QPointF b, QColor fill, QColor ink, qreal shaft = 2.0, qreal head = 3.0) {
    const QLineF line(a, b);
    const qreal length = line.length();
    const QPointF dir = (b - a) / length;
    const QPointF side(-dir.y(), dir.x());
    const QPointF neck = b - dir * head;
    QPainterPath path;
    path.moveTo(a + side * shaft / 2);
    path.lineTo(neck + side * shaft / 2);
    path.lineTo(neck + side * head);
    path.lineTo(b);
    path.lineTo(neck - side * head);
    path.lineTo(neck - side * shaft / 2);
    path.lineTo(a - side * shaft / 2);
    path.closeSubpath();
    c.Shape(path, fill, ink, 0.8);
}

void Badge(Canvas& c, qreal cx, qreal cy, qreal r, QColor fill, QColor ink, const QString& sign) {
    c.Shape(Circle(cx, cy, r), fill, ink);
    c.Text(QRectF(cx - r, cy - r, 2 * r, 2 * r), sign, Qt::white, r * 1.5);
}

void PlusBadge(Canvas& c, qreal cx, qreal cy, qreal r) {
    c.Shape(Circle(cx, cy, r), kGreen, kGreenInk);
    c.Line({cx - r * 0.55, cy}, {cx + r * 0.55, cy}, Qt::white, 1.2);
    c.Line({cx, cy - r * 0.55}, {cx, cy + r * 0.55}, Qt::white, 1.2);
}

QPainterPath Star(qreal cx, qreal cy, qreal outer, qreal inner) {
    QPainterPath path;
    for (int i = 0; i < 10; ++i) {
        const qreal angle = -M_PI / 2 + i * M_PI / 5;
        const qreal r = i % 2 ? inner : outer;
        const QPointF point(cx + r * std::cos(angle), cy + r * std::sin(angle));
        i ? path.lineTo(point) : path.moveTo(point);
    }
    path.closeSubpath();
    return path;
}

QPainterPath Gear(qreal cx, qreal cy, qreal outer, qreal inner, int teeth) {
    QPainterPath path;
    const int points = teeth * 4;
    for (int i = 0; i < points; ++i) {
        const qreal angle = i * 2 * M_PI / points;
        const qreal r = (i % 4 == 0 || i % 4 == 1) ? outer : inner;
        const QPointF point(cx + r * std::cos(angle), cy + r * std::sin(angle));
        i ? path.lineTo(point) : path.moveTo(point);
    }
    path.closeSubpath();
    QPainterPath hole;
    hole.addEllipse(QPointF(cx, cy), inner * 0.42, inner * 0.42);
    return path.subtracted(hole);
}

// Two arcs chasing each other: the mark of conversion.
void Cycle(Canvas& c, qreal cx, qreal cy, qreal r) {
    for (int half = 0; half < 2; ++half) {
        const QColor fill = half ? kBlue : kGreen;
        const QColor ink = half ? kBlueInk : kGreenInk;
        const qreal start = half ? 200 : 20;
        QPainterPath arc;
        const QRectF outer(cx - r, cy - r, 2 * r, 2 * r);
        const qreal t = r * 0.36;
        const QRectF inner(cx - r + t, cy - r + t, 2 * (r - t), 2 * (r - t));
        arc.arcMoveTo(outer, start);
        arc.arcTo(outer, start, 130);
        // The head sits at the end of the outer arc.
        const qreal end = qDegreesToRadians(start + 130);
        const QPointF tip(cx + (r - t / 2) * std::cos(end + 0.5), cy - (r - t / 2) * std::sin(end + 0.5));
        const QPointF out(cx + (r + t * 0.6) * std::cos(end), cy - (r + t * 0.6) * std::sin(end));
        const QPointF in(cx + (r - t * 1.6) * std::cos(end), cy - (r - t * 1.6) * std::sin(end));
        arc.lineTo(out);
        arc.lineTo(tip);
        arc.lineTo(in);
        arc.arcTo(inner, start + 130, -130);
        arc.closeSubpath();
        c.Shape(arc, fill, ink, 0.8);
    }
}

using Drawing = std::function<void(Canvas&)>;

struct Icon {
    const char* key;
    const char* file;  // entry stem in the theme and file stem of the built-in picture
    Drawing draw;
};

const std::vector<Icon>& Icons() {
    static const std::vector<Icon> icons = {
        {"New", "new", [](Canvas& c) {
             Sheet(c, 3, 1.5, 10, 13);
             c.Shape(Star(11.5, 4.5, 3.2, 1.4), kSun, kFolderInk, 0.8);
         }},
        {"Add", "add", [](Canvas& c) {
             Sheet(c, 1.5, 1.5, 9.5, 12);
             TextLines(c, 3.5, 6.5, 5, 3);
             PlusBadge(c, 11.5, 11.5, 3.8);
         }},
        {"InFiles", "in_files", [](Canvas& c) {
             Sheet(c, 4.5, 1.5, 10, 11.5);
             Sheet(c, 1.5, 3.5, 10, 11.5);
             Picture(c, 3, 7.5, 7, 5.5);
         }},
        {"InFolder", "in_folder", [](Canvas& c) {
             Folder(c, 0.8, 4.5, 14.4, 10.5);
             Arrow(c, {8, 0.5}, {8, 9.5}, kGreen, kGreenInk, 2.4, 3.2);
         }},
        {"OutFolder", "out_folder", [](Canvas& c) {
             Folder(c, 0.8, 4.5, 14.4, 10.5);
             Arrow(c, {6, 11}, {12.5, 1.2}, kBlue, kBlueInk, 2.2, 3.0);
         }},
        {"OutFormat", "out_format", [](Canvas& c) {
             c.Shape(RoundRect(1, 1.5, 14, 13, 2), kPaper, kInk);
             const qreal knobs[3] = {5, 10.5, 7};
             for (int i = 0; i < 3; ++i) {
                 const qreal y = 4.5 + i * 3.5;
                 c.Line({3.5, y}, {12.5, y}, kGrey, 1.0);
                 c.Shape(Circle(knobs[i], y, 1.4), i == 1 ? kGreen : kBlue, i == 1 ? kGreenInk : kBlueInk, 0.8);
             }
         }},
        {"FavFolder", "fav_folder", [](Canvas& c) {
             Folder(c, 0.8, 3, 14.4, 11.5);
             c.Shape(Star(8, 10, 3.8, 1.7), kSun, kFolderInk, 0.8);
         }},
        {"ImportFiles", "import_files", [](Canvas& c) {
             Sheet(c, 5, 1.5, 9.5, 13);
             TextLines(c, 7, 6.5, 5, 4);
             Arrow(c, {0.5, 9}, {9.5, 9}, kGreen, kGreenInk, 2.4, 3.0);
         }},
        {"ExportFiles", "export_files", [](Canvas& c) {
             Sheet(c, 1.5, 1.5, 9.5, 13);
             TextLines(c, 3.5, 6.5, 5, 4);
             Arrow(c, {6.5, 9}, {15.5, 9}, kBlue, kBlueInk, 2.4, 3.0);
         }},
        {"Exit", "exit", [](Canvas& c) {
             c.Shape(RoundRect(2, 1.5, 8, 13, 0.8), QColor(176, 128, 84), QColor(110, 72, 40));
             c.Shape(Circle(8, 8.5, 0.7), kSun, QColor(0, 0, 0, 0));
             Arrow(c, {7, 8}, {15.5, 8}, kRed, kRedInk, 2.4, 3.2);
         }},
        {"Copy", "copy", [](Canvas& c) {
             Sheet(c, 1.5, 1.5, 8.5, 10.5);
             TextLines(c, 3.2, 6, 4.5, 3);
             Sheet(c, 6, 4.5, 8.5, 10.5);
             TextLines(c, 7.7, 9, 4.5, 3);
         }},
        {"Delete", "delete", [](Canvas& c) {
             QPainterPath cross;
             const qreal a = 2.5, b = 13.5, t = 1.9;
             QPainterPath bar1, bar2;
             QPolygonF one({{a, a + t}, {a + t, a}, {b, b - t}, {b - t, b}});
             QPolygonF two({{b - t, a}, {b, a + t}, {a + t, b}, {a, b - t}});
             bar1.addPolygon(one);
             bar1.closeSubpath();
             bar2.addPolygon(two);
             bar2.closeSubpath();
             cross = bar1.united(bar2);
             c.Shape(cross, kRed, kRedInk, 0.9);
         }},
        {"SelectAll", "select_all", [](Canvas& c) {
             QPainterPath frame;
             frame.addRect(QRectF(1.5, 1.5, 13, 13));
             QPen dash(kInk, 1.0 / 1.0);
             c.Shape(frame, QColor(230, 238, 250), QColor(0, 0, 0, 0));
             for (int i = 0; i < 4; ++i) {
                 const qreal from = 2.0 + i * 3.3;
                 c.Line({from, 1.5}, {from + 1.8, 1.5}, kInk, 0.9);
                 c.Line({from, 14.5}, {from + 1.8, 14.5}, kInk, 0.9);
                 c.Line({1.5, from}, {1.5, from + 1.8}, kInk, 0.9);
                 c.Line({14.5, from}, {14.5, from + 1.8}, kInk, 0.9);
             }
             QPainterPath tick;
             tick.moveTo(4.5, 8.2);
             tick.lineTo(7, 10.8);
             tick.lineTo(11.8, 5);
             c.Stroke(tick, kGreenInk, 2.0 / 1.0);
         }},
        {"Convert", "convert", [](Canvas& c) { Cycle(c, 8, 8, 7); }},
        {"Error", "error", [](Canvas& c) { Badge(c, 8, 8, 7, kRed, kRedInk, "!"); }},
        {"Preferences", "preferences", [](Canvas& c) {
             c.Shape(Gear(8, 8, 7.3, 5.2, 8), QColor(160, 170, 184), QColor(80, 88, 100));
         }},
        {"CustomConverter", "custom_converter", [](Canvas& c) {
             Sheet(c, 1.5, 1.5, 9, 11.5);
             TextLines(c, 3.2, 6, 4, 3);
             c.Line({10.5, 10.5}, {14.8, 14.8}, QColor(110, 72, 40), 2.4);
             c.Shape(Circle(8.5, 8.5, 3.6), QColor(200, 228, 250, 220), kBlueInk, 1.2);
         }},
        {"Help", "help", [](Canvas& c) { Badge(c, 8, 8, 7, kBlue, kBlueInk, "?"); }},
        {"Email", "email", [](Canvas& c) {
             c.Shape(RoundRect(1, 3, 14, 10, 1), kPaper, kInk);
             QPainterPath flap;
             flap.moveTo(1.5, 3.8);
             flap.lineTo(8, 9);
             flap.lineTo(14.5, 3.8);
             c.Shape(flap, QColor(0, 0, 0, 0), kBlueInk, 1.0);
         }},
        {"Web", "web", [](Canvas& c) {
             c.Shape(Circle(8, 8, 7), QColor(90, 160, 230), kBlueInk);
             QPainterPath land;
             land.moveTo(4, 4);
             land.cubicTo(7, 3, 8, 6, 6, 8);
             land.cubicTo(4.5, 9.5, 6, 12, 4.5, 13);
             land.cubicTo(2, 11, 1.5, 6, 4, 4);
             c.Shape(land, kHill, QColor(0, 0, 0, 0));
             QPainterPath land2;
             land2.moveTo(10, 6);
             land2.cubicTo(13, 5, 14.5, 8, 13, 10);
             land2.cubicTo(11.5, 12, 10, 10, 10, 6);
             c.Shape(land2, kHill, QColor(0, 0, 0, 0));
             QPainterPath meridian;
             meridian.addEllipse(QPointF(8, 8), 3, 7);
             c.Shape(meridian, QColor(0, 0, 0, 0), QColor(255, 255, 255, 160), 0.7);
             c.Line({1, 8}, {15, 8}, QColor(255, 255, 255, 160), 0.7);
         }},
        {"Updates", "updates", [](Canvas& c) {
             QPainterPath tray;
             tray.moveTo(1.5, 9.5);
             tray.lineTo(1.5, 14.5);
             tray.lineTo(14.5, 14.5);
             tray.lineTo(14.5, 9.5);
             c.Shape(RoundRect(1.5, 10, 13, 4.5, 1), QColor(200, 206, 214), kInk);
             Arrow(c, {8, 0.8}, {8, 12}, kGreen, kGreenInk, 3.0, 3.6);
         }},
        {"About", "about", [](Canvas& c) { Badge(c, 8, 8, 7, kBlue, kBlueInk, "i"); }},
    };
    return icons;
}

struct Button {
    const char* key;
    const char* file;
    int size;
    Drawing draw;
};

const std::vector<Button>& Buttons() {
    static const std::vector<Button> buttons = {
        {"Convert", "button_convert", 64, [](Canvas& c) {
             Picture(c, 0.8, 1.5, 10.5, 8.5);
             c.Shape(Circle(10.8, 10.8, 4.9), kPaper, kInk, 0.6);
             c.painter().save();
             c.painter().translate(6, 6);
             c.painter().scale(0.6, 0.6);
             Cycle(c, 8, 8, 7.4);
             c.painter().restore();
         }},
        {"InFiles", "button_in_files", 48, [](Canvas& c) {
             Sheet(c, 4.5, 1, 10.5, 12);
             Sheet(c, 1, 3, 10.5, 12);
             Picture(c, 2.5, 7, 7.5, 6);
         }},
        {"InFolder", "button_in_folder", 48, [](Canvas& c) {
             Folder(c, 0.5, 4, 15, 11);
             Picture(c, 4, 8.5, 8, 5.5);
         }},
    };
    return buttons;
}

QImage Render(const Drawing& draw, int pixels, Style style, unsigned seed) {
    QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    Canvas canvas(painter, style, pixels, seed);
    draw(canvas);
    painter.end();
    return image;
}

QImage Banner() {
    QImage image(360, 40, QImage::Format_RGB888);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, true);
    QLinearGradient sky(0, 0, 360, 40);
    sky.setColorAt(0, QColor(30, 78, 150));
    sky.setColorAt(1, QColor(64, 150, 200));
    painter.fillRect(image.rect(), sky);
    painter.setPen(QPen(QColor(255, 255, 255, 40), 14));
    for (int x = 200; x < 420; x += 34) painter.drawLine(x, 48, x + 40, -8);
    painter.save();
    painter.translate(6, 4);
    {
        QImage mark = Render([](Canvas& c) { Cycle(c, 8, 8, 7); }, 32, Style::Clean, 1);
        painter.drawImage(0, 0, mark);
    }
    painter.restore();
    QFont title("DejaVu Sans");
    title.setPixelSize(22);
    title.setBold(true);
    painter.setFont(title);
    painter.setPen(Qt::white);
    painter.drawText(QRect(46, 0, 160, 40), Qt::AlignVCenter | Qt::AlignLeft, "Tolvane");
    QFont tag("DejaVu Sans");
    tag.setPixelSize(12);
    painter.setFont(tag);
    painter.setPen(QColor(220, 235, 250));
    painter.drawText(QRect(150, 0, 200, 40), Qt::AlignVCenter | Qt::AlignRight, "batch image converter");
    return image;
}

bool Save(const QImage& image, const QString& path) {
    if (image.save(path, "PNG")) return true;
    std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <source folder>\n", argv[0]);
        return 2;
    }
    const QDir root(QString::fromLocal8Bit(argv[1]));
    const QString builtin = root.filePath("assets/pictures");
    const QString theme = root.filePath("gfx/handdrawn");
    QDir().mkpath(builtin);
    QDir().mkpath(theme);

    bool ok = true;
    unsigned seed = 7;
    for (const Icon& icon : Icons()) {
        ok &= Save(Render(icon.draw, 16, Style::Clean, 0), builtin + "/" + icon.file + ".png");
        for (int size : {16, 24, 32, 48, 64})
            ok &= Save(Render(icon.draw, size, Style::Sketch, seed++),
                       theme + "/" + icon.file + "_" + QString::number(size) + ".png");
    }
    for (const Button& button : Buttons()) {
        ok &= Save(Render(button.draw, button.size, Style::Clean, 0), builtin + "/" + button.file + ".png");
        ok &= Save(Render(button.draw, button.size, Style::Sketch, seed++), theme + "/" + button.file + ".png");
    }
    ok &= Save(Banner(), builtin + "/about_banner.png");

    // theme.cfg is plain ASCII with CR LF line ends; buttons name their entries,
    // icons name a stem that the program completes with the size it needs.
    QByteArray config = "[Theme]\r\nName=Hand-drawn\r\n\r\n[Buttons]\r\n";
    for (const Button& button : Buttons()) config += QByteArray(button.key) + "=" + button.file + ".png\r\n";
    config += "\r\n[Icons]\r\n";
    for (const Icon& icon : Icons()) config += QByteArray(icon.key) + "=" + icon.file + "\r\n";
    QFile file(theme + "/theme.cfg");
    ok &= file.open(QIODevice::WriteOnly) && file.write(config) == config.size();
    return ok ? 0 : 1;
}
