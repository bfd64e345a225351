// blur_kernels.h: the running-sum engine of the tent and box blurs, over the blur forms below.
// Private to src/effects/filters/.
//
// Each source pixel enters the sums as kValues int64 values (its channels, premultiplied where the
// form weights colour by alpha, and a last value of 1 that counts the weights), so every sum is
// exact: a window mean is the truncated quotient of two integers and a uniform image stays uniform.
//
// Both blurs keep one record per source column of the span the work rectangle needs (columns
// max(left - r, 0) .. min(width - 1, right + r)): the column's sums over the vertical window of
// the current row, moved down one row per output row, and slide a horizontal sum of the records
// along each output row. The work per output pixel does not depend on the radius.
//
// Tent weights are (r + 1 - |dx|) x (r + 1 - |dy|); a tent record also holds the plain sums of
// its upper half (rows y - r .. y) and lower half (rows y + 1 .. y + r), whose difference moves
// the tent one row. Windows are cut at the image's edges: outside pixels count in neither sum.
#pragma once

#include <algorithm>
#include <cstdint>

#include "dib/dib_info.h"
#include "dib/pixel_formats.h"
#include "effects/effect_frame.h"
#include "frame/alloc.h"

namespace wx::effects::blur {

// ---- blur forms -------------------------------------------------------------------------------
// A form reads a source pixel into kValues values (the last one 1) and writes an output pixel
// from the window's sums and the source pixel at the output's own position.

// Blue, green and red through any 3-channel reader (colour table, 5-5-5, 24 bits): the plain
// mean, truncated, into a 24-bit output.
template <class Reader>
struct Colour3 {
    static constexpr int kValues = 4, kOutBytes = 3;
    explicit Colour3(const DibInfo& src) : reader(src) {}
    void Values(const uint8_t* row, int32_t x, int64_t* v) const
    {
        int32_t c[3];
        reader.Read(row, x * Reader::kOffsetScale, c);
        v[0] = c[0], v[1] = c[1], v[2] = c[2], v[3] = 1;
    }
    static void Write(const int64_t* s, const uint8_t*, int32_t, uint8_t* out)
    {
        for (int c = 0; c < 3; ++c) out[c] = uint8_t(s[c] / s[3]);
    }
    Reader reader;
};

// 8-bit grey levels: the index byte itself, its mean written as the output's index.
struct Gray8 {
    static constexpr int kValues = 2, kOutBytes = 1;
    explicit Gray8(const DibInfo&) {}
    static void Values(const uint8_t* row, int32_t x, int64_t* v) { v[0] = row[x], v[1] = 1; }
    static void Write(const int64_t* s, const uint8_t*, int32_t, uint8_t* out) { out[0] = uint8_t(s[0] / s[1]); }
};

// 32 bits, colour weighted by opacity: with a' = A + (A >> 7) (255 -> 256) a pixel adds
// (c x a') >> 8 per colour, A and a'. The mean alpha is sumA / W; each colour is its
// premultiplied sum over (sum a') >> 8, at most 255. A window whose mean alpha is 0, or whose
// divisor is 0, keeps the source pixel's colour.
struct Rgba32 {
    static constexpr int kValues = 6, kOutBytes = 4;
    explicit Rgba32(const DibInfo&) {}
    static void Values(const uint8_t* row, int32_t x, int64_t* v)
    {
        const uint8_t* p = row + 4 * x;
        const int32_t a = p[3] + (p[3] >> 7);
        v[0] = (p[0] * a) >> 8, v[1] = (p[1] * a) >> 8, v[2] = (p[2] * a) >> 8;
        v[3] = p[3], v[4] = a, v[5] = 1;
    }
    static void Write(const int64_t* s, const uint8_t* srcRow, int32_t x, uint8_t* out)
    {
        const uint8_t* own = srcRow + 4 * x;
        const int64_t alpha = s[5] != 0 ? std::min<int64_t>(s[3] / s[5], 255) : own[3];
        const int64_t divisor = alpha != 0 ? s[4] >> 8 : 0;
        for (int c = 0; c < 3; ++c) out[c] = divisor != 0 ? uint8_t(std::min<int64_t>(s[c] / divisor, 255)) : own[c];
        out[3] = uint8_t(alpha);
    }
};

// 48 bits: the signed words' mean, truncated toward zero, stored without a clamp.
struct Words48 {
    static constexpr int kValues = 4, kOutBytes = 6;
    explicit Words48(const DibInfo&) {}
    static void Values(const uint8_t* row, int32_t x, int64_t* v)
    {
        const uint8_t* p = row + 6 * x;
        v[0] = px::LoadWord(p), v[1] = px::LoadWord(p + 2), v[2] = px::LoadWord(p + 4), v[3] = 1;
    }
    static void Write(const int64_t* s, const uint8_t*, int32_t, uint8_t* out)
    {
        for (int c = 0; c < 3; ++c) px::StoreWord(out + 2 * c, int32_t(s[c] / s[3]));
    }
};

// 64 bits, colour weighted by opacity: a pixel adds A x c per colour and A. A colour is
// sum(A c) / sum(A), kept from the source pixel where sum(A) is exactly 0; alpha is sumA / W.
// The tent clamps both to 0..16383 and truncates; the box rounds (x + 0.5, truncated) unclamped.
template <bool kRounded>
struct Rgba64 {
    static constexpr int kValues = 5, kOutBytes = 8;
    explicit Rgba64(const DibInfo&) {}
    static void Values(const uint8_t* row, int32_t x, int64_t* v)
    {
        const uint8_t* p = row + 8 * x;
        const int64_t a = px::LoadWord(p + 6);
        v[0] = a * px::LoadWord(p), v[1] = a * px::LoadWord(p + 2), v[2] = a * px::LoadWord(p + 4);
        v[3] = a, v[4] = 1;
    }
    // n / d + 0.5 truncated toward zero is (2n + d) / 2d; d > 0 or < 0 alike.
    static int64_t Mean(int64_t n, int64_t d)
    {
        if constexpr (kRounded) return (2 * n + d) / (2 * d);
        else return std::clamp<int64_t>(n / d, MinValue14, MaxValue14);
    }
    static void Write(const int64_t* s, const uint8_t* srcRow, int32_t x, uint8_t* out)
    {
        const uint8_t* own = srcRow + 8 * x;
        for (int c = 0; c < 3; ++c)
            px::StoreWord(out + 2 * c, s[3] != 0 ? int32_t(Mean(s[c], s[3])) : px::LoadWord(own + 2 * c));
        px::StoreWord(out + 6, s[4] != 0 ? int32_t(Mean(s[3], s[4])) : px::LoadWord(own + 6));
    }
};

// ---- the engine -------------------------------------------------------------------------------

enum class Shape { Tent, Box };

// The columns of the records and the vertical window of a work rectangle at radius r.
struct Span {
    Span(const DibInfo& src, const RECT& work, int32_t r)
        : first(std::max<int32_t>(work.left - r, 0)), last(int32_t(std::min<int64_t>(src.width - 1, int64_t(work.right) + r))),
          count(last - first + 1)
    {
    }
    int32_t first, last, count;
};

// One column record set: kValues sums per column for the vertical tent or box (`sums`), and for
// the tent the upper and lower half sums.
template <class F, Shape kShape>
class Records {
public:
    static constexpr int K = F::kValues;
    static constexpr int kArrays = kShape == Shape::Tent ? 3 : 1;

    bool Allocate(int32_t columns)
    {
        block_ = NewArray<int64_t>(size_t(columns) * K * kArrays);
        if (!block_) return frame::Fail<bool>(Err::OutOfMemory);   // zeroed by NewArray
        sums = block_.get();
        upper = sums + size_t(columns) * K;
        lower = upper + (kShape == Shape::Tent ? size_t(columns) * K : 0);
        return true;
    }
    int64_t* sums = nullptr;
    int64_t* upper = nullptr;
    int64_t* lower = nullptr;

private:
    std::unique_ptr<int64_t[]> block_;
};

// The blur of the work rectangle at radius r (>= 0) into `out`, with the row loop's progress
// rule. False with -1 (records) or -5 (cancel). Nothing is probed here.
template <class F, Shape kShape>
bool BlurRows(const DibInfo& src, int32_t radius, const RECT& work, const DibInfo& out, ProgressCallback progress)
{
    constexpr int K = F::kValues;
    // A box wider than the image sees the same pixels as one as wide as the image.
    const int32_t r = kShape == Shape::Box ? std::min(radius, std::max(src.width, src.height)) : radius;
    const F form(src);
    const Span span(src, work, r);
    Records<F, kShape> rec;
    if (!rec.Allocate(span.count)) return false;
    const auto weight = [r](int32_t d) -> int64_t { return kShape == Shape::Tent ? r + 1 - (d < 0 ? -d : d) : 1; };
    const auto column = [&](int64_t* base, int32_t c) { return base + size_t(c - span.first) * K; };

    // The records for the first output row.
    int64_t v[K];
    for (int32_t d = std::max<int32_t>(-r, -work.top); d <= std::min<int32_t>(r, src.height - 1 - work.top); ++d) {
        const uint8_t* row = RowPtr(src, work.top + d);
        const int64_t w = weight(d);
        for (int32_t c = span.first; c <= span.last; ++c) {
            form.Values(row, c, v);
            int64_t* s = column(rec.sums, c);
            int64_t* half = kShape == Shape::Tent ? column(d <= 0 ? rec.upper : rec.lower, c) : nullptr;
            for (int k = 0; k < K; ++k) {
                s[k] += w * v[k];
                if constexpr (kShape == Shape::Tent) half[k] += v[k];
            }
        }
    }

    const auto add = [](int64_t* to, const int64_t* from) { for (int k = 0; k < K; ++k) to[k] += from[k]; };
    const auto sub = [](int64_t* to, const int64_t* from) { for (int k = 0; k < K; ++k) to[k] -= from[k]; };

    return ForEachOutputRow(out.height, progress, [&](int32_t i) {
        const int32_t y = work.top + i;
        const uint8_t* own = RowPtr(src, y);
        uint8_t* to = RowPtr(out, i);

        // The horizontal window of the row's first pixel: acc, and for the tent its left half
        // (columns x - r .. x) and right half (x + 1 .. x + r) of plain record sums.
        int64_t acc[K] = {}, left[K] = {}, right[K] = {};
        const auto end = int32_t(std::min<int64_t>(int64_t(work.left) + r, src.width - 1));
        for (int32_t c = std::max<int32_t>(work.left - r, 0); c <= end; ++c) {
            const int32_t d = c - work.left;
            const int64_t* s = column(rec.sums, c);
            const int64_t w = weight(d);
            for (int k = 0; k < K; ++k) acc[k] += w * s[k];
            if constexpr (kShape == Shape::Tent) add(d <= 0 ? left : right, s);
        }
        for (int32_t x = work.left; x <= work.right; ++x) {
            F::Write(acc, own, x, to + size_t(x - work.left) * F::kOutBytes);
            if (x == work.right) break;
            if constexpr (kShape == Shape::Tent) {
                sub(acc, left);   // every column of the left half loses one unit of weight
                if (x - r >= span.first) sub(left, column(rec.sums, x - r));
                if (int64_t(x) + r + 1 <= span.last) add(right, column(rec.sums, x + r + 1));
                add(acc, right);   // every column of the new right half gains one
                sub(right, column(rec.sums, x + 1));
                add(left, column(rec.sums, x + 1));
            } else {
                if (x - r >= span.first) sub(acc, column(rec.sums, x - r));
                if (int64_t(x) + r + 1 <= span.last) add(acc, column(rec.sums, x + r + 1));
            }
        }
        if (i + 1 == out.height) return;

        // Every record one row down, from the window of y to that of y + 1.
        const uint8_t* leaving = y - r >= 0 ? RowPtr(src, y - r) : nullptr;
        const uint8_t* entering = int64_t(y) + r + 1 <= src.height - 1 ? RowPtr(src, y + r + 1) : nullptr;
        const uint8_t* next = y + 1 <= src.height - 1 ? RowPtr(src, y + 1) : nullptr;
        for (int32_t c = span.first; c <= span.last; ++c) {
            int64_t* s = column(rec.sums, c);
            if constexpr (kShape == Shape::Tent) {
                int64_t* up = column(rec.upper, c);
                int64_t* low = column(rec.lower, c);
                sub(s, up);
                if (leaving) form.Values(leaving, c, v), sub(up, v);
                if (entering) form.Values(entering, c, v), add(low, v);
                add(s, low);
                if (next) form.Values(next, c, v), sub(low, v), add(up, v);
            } else {
                if (leaving) form.Values(leaving, c, v), sub(s, v);
                if (entering) form.Values(entering, c, v), add(s, v);
            }
        }
    });
}

}  // namespace wx::effects::blur
