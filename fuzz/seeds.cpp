// seeds.cpp: the seed inputs: headers at the edges of the DIB model (top-down, compressed, bit
// counts outside the set, colour tables past 256 entries, sizes whose 32-bit products wrap) and a
// few well-formed ones, each paired with an export that reads it.
#include "seeds.h"

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "fuzz_driver.h"

namespace fuzz {

namespace {

using Bytes = std::vector<uint8_t>;

struct Header {
    uint32_t size = 40;
    int32_t width, height;
    uint16_t bitCount;
    uint32_t compression = 0, sizeImage = 0, clrUsed = 0;
};

// The stream encodings Args decodes.
Bytes I(int32_t value)   // Int()
{
    if (value >= -16 && value <= 111) return {uint8_t(value + 16)};
    Bytes bytes{0xF0};
    for (int i = 0; i < 4; ++i) bytes.push_back(uint8_t(uint32_t(value) >> (8 * i)));
    return bytes;
}
Bytes B(uint8_t value) { return {value}; }   // Byte(), Bool(), tags
Bytes Raw(uint32_t value)
{
    Bytes bytes;
    for (int i = 0; i < 4; ++i) bytes.push_back(uint8_t(value >> (8 * i)));
    return bytes;
}
Bytes Cat(std::initializer_list<Bytes> parts)
{
    Bytes all;
    for (const Bytes& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}
Bytes Rect(int l, int t, int r, int b) { return Cat({B(1), I(l), I(t), I(r), I(b)}); }
Bytes NoRect() { return B(0); }
Bytes Size(int cx, int cy) { return Cat({B(1), I(cx), I(cy)}); }
Bytes GoOn() { return B(1); }
// Container(): a tag (bit 4: written once), the image and tile sides folded into 1..40 and 1..24
// (each given as side - 1), a budget in -1..5 and the index of a mode in 0, 1, 2, 4, 8, 16, 32, 64,
// 128, 256; a written one then takes a fill byte and a seed.
Bytes Container(int width, int height, int tileWidth, int tileHeight, int budget, uint8_t mode)
{
    return Cat({B(0x12), I(width - 1), I(height - 1), I(tileWidth - 1), I(tileHeight - 1), I(budget + 1), B(mode),
                B(0), Raw(7)});
}
Bytes Header40(const Header& h)
{
    BITMAPINFOHEADER header{};
    header.biSize = h.size;
    header.biWidth = h.width;
    header.biHeight = h.height;
    header.biPlanes = 1;
    header.biBitCount = h.bitCount;
    header.biCompression = h.compression;
    header.biSizeImage = h.sizeImage;
    header.biClrUsed = h.clrUsed;
    Bytes bytes(sizeof header);
    std::memcpy(bytes.data(), &header, sizeof header);
    return bytes;
}
Bytes Dib(const Header& h, uint8_t fill = 0, uint32_t seed = 12345) { return Cat({Header40(h), B(fill), Raw(seed)}); }
// File(): a file of the header and its rows, `cut` bytes short.
Bytes File(const Header& h, uint8_t cut = 0) { return Cat({B(3), Header40(h), B(0), Raw(99), B(cut)}); }

// The headers.
const Header k24{40, 13, 7, 24};
const Header k8{40, 9, 5, 8};
const Header k1{40, 17, 3, 1};
const Header k32{40, 5, 4, 32};
const Header k64{40, 6, 3, 64};
const Header kTopDown{40, 13, -7, 24};
const Header kRle8{40, 8, 4, 8, 1, 64};
const Header kBitFields{40, 7, 3, 16, 3};
const Header kTwoBits{40, 9, 3, 2};
const Header kZeroBits{40, 9, 3, 0};
const Header kBits300{40, 3, 3, 300};
const Header kClr257{40, 6, 2, 8, 0, 0, 257};
const Header kClrWraps{40, 6, 2, 8, 0, 0, 0x40000001};   // x 4 wraps to 4
const Header kClrAll{40, 6, 2, 24, 0, 0, 0xFFFFFFFF};
const Header kStrideWraps{40, 0x40000001, 1, 32};        // 32 x width wraps to 32
const Header kAreaWraps{40, 65536, 65536, 8};            // stride x height = 2^32
const Header kWideNoRows{40, 0x7FFFFFFF, 0, 64};
const Header kShort{12, 5, 5, 24};
const Header kV5{124, 5, 5, 24};
const Header kNegativeWidth{40, -5, 5, 24};
const Header kGrey8{40, 9, 5, 8, 0, 0, 256};

struct Seed {
    const char* family;
    const char* name;
    const char* row;
    Bytes args;
};

const std::vector<Seed>& AllSeeds()
{
    static const std::vector<Seed> seeds = {
        {"dib", "clone-24", "CloneDib", Dib(k24)},
        {"dib", "clone-top-down", "CloneDib", Dib(kTopDown)},
        {"dib", "create-pixels-apart-8", "CreateDib", Cat({Dib(k8), B(1)})},
        {"dib", "create-clr-257", "CreateDib", Cat({Dib(kClr257), B(1)})},
        {"dib", "sizes-clr-wraps", "GetImageSizes", Cat({Dib(kClrWraps), B(1), B(1)})},
        {"dib", "units-stride-wraps", "GetImageUnits", Cat({Dib(kStrideWraps), B(1), B(1)})},
        {"dib", "point-area-wraps", "GetPointColor", Cat({Dib(kAreaWraps), I(65535), I(65535)})},
        {"dib", "point-rle8", "GetPointColor", Cat({Dib(kRle8), I(1), I(1)})},
        {"dib", "rgb8-bitfields", "ConvertToRGB8", Cat({Dib(kBitFields), NoRect()})},
        {"dib", "rgb16-two-bits", "ConvertToRGB16", Cat({Dib(kTwoBits), Rect(0, 0, 4, 2)})},
        {"dib", "stretch-bilinear-1", "StretchDib", Cat({Dib(k1), Size(29, 5), NoRect(), I(1), GoOn()})},
        {"dib", "stretch-area-64", "StretchDib", Cat({Dib(k64), Size(3, 2), NoRect(), I(4), GoOn()})},
        {"dib", "stretch-huge-size", "StretchDib", Cat({Dib(k24), Size(0x7FFFFFFF, 0x7FFFFFFF), Rect(0, 0, 3, 3), I(2), B(0)})},
        {"dib", "grey-zero-bits", "StretchGrayscale", Cat({Dib(kZeroBits), Size(5, 5), NoRect(), I(8), B(0)})},
        {"dib", "trim-short-header", "TrimmingImage", Cat({Dib(kShort), Rect(0, 0, 3, 3), NoRect(), B(0)})},
        {"dib", "quantize-dither-32", "Quantize", Cat({Dib(k32, 3, 0x80402010), B(2), I(16), B(0)})},
        {"effects", "mosaic-v5", "MosaicFilter", Cat({Dib(kV5), I(2), NoRect(), GoOn()})},
        {"effects", "diffusion-8", "Diffusion", Cat({Dib(k8), I(1), NoRect(), GoOn()})},
        {"effects", "hls-64", "ControlHLS", Cat({Dib(k64), I(1), I(300), I(10), I(20), NoRect(), GoOn()})},
        {"effects", "tone-clr-all", "ControlRGBTone", Cat({Dib(kClrAll), I(2), I(2), I(2), B(0), I(0), I(255), B(0), I(0), I(255), B(0), I(0), I(255), NoRect(), B(0)})},
        {"effects", "tone2-bits-300", "ControlRGBTone2", Cat({Dib(kBits300), B(0), Raw(1), B(0), Raw(2), B(0), Raw(3), NoRect(), B(0)})},
        {"effects", "gamma-negative-width", "GammaCorrect", Cat({Dib(kNegativeWidth), I(1), B(40), NoRect(), B(0)})},
        {"effects", "gamma-direct-8", "GammaCorrectDirect", Cat({Dib(k8), I(3), B(44), B(20), B(48)})},
        {"effects", "histogram-64", "GetHistogram", Cat({Dib(k64), B(31)})},
        {"effects", "combine-top-down", "CombineAlphaChannel", Cat({Dib(kTopDown), Dib(k8), I(3)})},
        {"effects", "remove-alpha-32", "RemoveAlphaChannel", Cat({Dib(k32, 3, 0x7F102030), Raw(0x00FF00)})},
        {"effects", "blend-32", "BlendDib", Cat({Dib(k32), Dib(k32), B(1), Dib({40, 5, 4, 8}), Raw(0), GoOn()})},
        {"effects", "rotate-30-bilinear-1", "RotateDib", Cat({Dib(k1), I(3000), I(1), NoRect(), GoOn()})},
        {"effects", "rotate-wide-no-rows", "RotateDib", Cat({Dib(kWideNoRows), I(9000), I(0), NoRect(), B(0)})},
        {"effects", "mirror-rle8", "MirroringDib", Cat({Dib(kRle8), I(1), B(0)})},
        {"effects", "paste-24", "PasteImage", Cat({Dib(k24), Size(20, 10), I(0x22), GoOn()})},
        {"output", "output-24", "OutputDIB", Cat({B(3), I(20), I(10), B(4), Dib(k24), Rect(1, 1, 19, 7), NoRect(), Raw(1), B(0)})},
        {"output", "output2-32-screen", "OutputDIB2", Cat({B(5), I(30), I(20), B(0), Dib(k32, 3, 0x80FF0000), Rect(0, 0, 29, 19), NoRect(), Raw(2), I(5), B(0)})},
        {"output", "output3-mask", "OutputDIB3", Cat({B(3), I(20), I(10), B(4), Dib(k8), Rect(0, 0, 15, 9), NoRect(), Raw(1), I(4), B(3), B(1), Dib(k8), Raw(0x400000), I(40), B(0), B(1), B(0)})},
        {"output", "draw-clr-wraps", "DrawBitmap", Cat({B(3), I(20), I(10), B(4), Dib(kClrWraps), Rect(0, 0, 9, 9)})},
        {"output", "mask-top-down", "CreateMaskHandle", Cat({B(1), Dib(kTopDown), Raw(0), I(40), B(0), B(1)})},
        {"output", "print-dithered", "PrintPage", Cat({B(2), I(100), I(80), I(5), I(5), I(90), I(70), B(1), B(2), I(150), Raw(0), I(0), GoOn()})},
        {"container", "create-too-large", "CreateImageContainer", Cat({Size(32767, 32767), Size(64, 64), I(2), B(6)})},
        {"container", "read-lines", "ReadLines", Cat({B(0x12), I(23), I(17), I(8), I(5), I(2), B(3), B(0), Raw(7), I(1), I(15)})},
        {"container", "write-tile", "WriteTile", Cat({B(0x12), I(23), I(17), I(8), I(5), I(2), B(9), B(0), Raw(7), Rect(3, 2, 19, 12), B(0), Raw(9)})},
        {"container", "tile-size", "ChangeTileSize", Cat({B(0x12), I(40), I(30), I(16), I(16), I(1), B(0), B(0), Raw(1), Size(7, 9)})},
        {"container", "coord-data", "SetCoordData", Cat({B(2), Size(1000, 500), Rect(10, 20, 409, 219), Size(1000, 500), Rect(10, 20, 409, 219)})},
        {"container", "device-to-logical", "DeviceToLogicalX", Cat({Size(1000, 500), Rect(10, 20, 409, 219), I(100)})},
        {"container", "import-24", "DIBToImageContainer", Cat({Dib(k24), Raw(0)})},
        {"container", "import-grey-tiled", "DIBToImageContainer", Cat({Dib(kGrey8, 4, 0x5A), Raw(20)})},
        {"container", "import-grey-v5", "DIBToImageContainer", Cat({Dib({124, 9, 5, 8}, 4, 0x5A), Raw(0)})},
        {"container", "import-short-header", "DIBToImageContainer", Cat({Dib(kShort), Raw(0)})},
        {"container", "import-table-past-32-bits", "DIBToImageContainer", Cat({Dib({40, 13, 7, 24, 0, 0, 0xFFFF0600}), Raw(0)})},
        {"container", "file-32", "ConvertToImageContainer", Cat({File(k32), Raw(0)})},
        {"container", "file-ends-early", "ConvertToImageContainer", Cat({File({40, 5, 300, 24}, 3), Raw(1000)})},
        {"container", "dib-data-64", "GetDibData", Cat({Container(7, 5, 3, 2, 1, 7), GoOn()})},
        {"container", "picture-enlarged", "GetPicture", Cat({Container(23, 17, 8, 5, 2, 0), Size(57, 3), GoOn()})},
        {"container", "picture-reduced", "GetPicture", Cat({Container(23, 17, 8, 5, 2, 2), Size(5, 4), GoOn()})},
        {"container", "picture-huge", "GetPicture", Cat({Container(23, 17, 8, 5, 2, 0), Size(0x7FFFFFFF, 2), B(0)})},
        {"container", "picture-bytes-past-64-bits", "GetPicture", Cat({Container(23, 17, 8, 5, 2, 0), Size(0x7FFFFFFF, 0x7FFFFFFE), B(0)})},
        {"container", "output-part", "GetOutputImage", Cat({Container(23, 17, 8, 5, 2, 0), Rect(-5, -5, 100, 60), Rect(10, 10, 49, 39), I(2), I(6), I(8), I(2), GoOn()})},
        {"container", "output-huge-extent", "GetOutputImage", Cat({Container(23, 17, 8, 5, 2, 6), Rect(0, 0, 0x7FFFFFFE, 0x7FFFFFFE), Rect(0x40000000, 1000, 0x40000010, 1010), I(1), I(0), I(0), I(0), B(0)})},
        {"container", "draw-memory-dc", "Draw", Cat({Container(23, 17, 8, 5, 2, 2), B(3), I(29), I(19), B(4), Rect(2, 2, 40, 30), Rect(0, 0, 25, 15), I(2), B(2), B(1), B(0), Raw(3)})},
        {"container", "draw-no-overlap", "Draw", Cat({Container(23, 17, 8, 5, 2, 0), B(5), I(29), I(19), B(2), Rect(0, 0, 9, 9), Rect(20, 20, 30, 30), I(0), B(0), B(1), B(0), Raw(3)})},
        {"container", "combine-alpha-plane", "CombineAlphaPlane", Cat({Container(11, 6, 4, 4, 2, 0), B(1), Container(11, 6, 3, 5, 1, 8), I(0), I(0), I(3), GoOn()})},
    };
    return seeds;
}

}  // namespace

bool WriteSeeds(const char* dir)
{
    for (const Seed& seed : AllSeeds()) {
        const std::filesystem::path folder = std::filesystem::path(dir) / seed.family;
        std::filesystem::create_directories(folder);
        const uint16_t selector = Selector(seed.row);
        const Bytes bytes = Cat({B(uint8_t(selector)), B(uint8_t(selector >> 8)), seed.args});
        std::ofstream file(folder / (std::string(seed.name) + ".seed"), std::ios::binary);
        file.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        if (!file) return false;
    }
    return true;
}

}  // namespace fuzz
