// quantize_engine_helpers.h: what the quantize-engine tests share: an owner of an engine made by
// the export and a reader of a cell's candidate list.
#pragma once

#include <cstdint>
#include <vector>

#include "quantize/quantizer.h"
#include "wendax.h"

namespace qengine_test {

// An engine made by an export, deleted at the end of the scope; the handle is the object's address.
class EngineHandle {
public:
    explicit EngineHandle(HQENGINE handle) : handle_(handle) {}
    ~EngineHandle() { DeleteQuantizeEngine(handle_); }
    EngineHandle(const EngineHandle&) = delete;
    EngineHandle& operator=(const EngineHandle&) = delete;

    explicit operator bool() const { return handle_ != nullptr; }
    const wx::CQuantizer& operator*() const { return *reinterpret_cast<const wx::CQuantizer*>(handle_); }
    const wx::CQuantizer* operator->() const { return reinterpret_cast<const wx::CQuantizer*>(handle_); }

private:
    HQENGINE handle_;
};

// The palette indices of a cell's candidates, in list order.
inline std::vector<int> Candidates(const wx::CQuantizer& engine, int redCell, int greenCell, int blueCell)
{
    const wx::ColorCell& cell = engine.cells[redCell][greenCell][blueCell];
    std::vector<int> indices;
    for (uint32_t i = 0; i < cell.candidateCount; ++i) indices.push_back(cell.candidates[i].paletteIndex);
    return indices;
}

}  // namespace qengine_test
