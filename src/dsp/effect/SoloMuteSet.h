#pragma once

#include <cstdint>
#include <vector>

// The power and solo switches of the modules of a multi-module model, and which modules are audible: any solo
// silences every module that is not soloed, and a muted module stays silent even when soloed.
class SoloMuteSet
{
public:
    // What a module's indicator shows; the values are those the models report.
    enum class ModuleState : int
    {
        muted = 0,
        silencedBySolo = 1,
        audible = 2,
    };

    explicit SoloMuteSet(int count);

    // The owner sets the switches and then calls update, once for any number of changes.
    void setMute(int module, bool muted) { mute[static_cast<std::size_t>(module)] = muted ? 1 : 0; }
    void setSolo(int module, bool soloed) { solo[static_cast<std::size_t>(module)] = soloed ? 1 : 0; }
    void update();

    [[nodiscard]] int count() const { return static_cast<int>(effective.size()); }
    [[nodiscard]] bool isAudible(int module) const { return effective[static_cast<std::size_t>(module)] != 0; }
    [[nodiscard]] bool anySoloed() const { return anySolo; }
    [[nodiscard]] ModuleState getState(int module) const;

private:
    std::vector<std::uint8_t> mute;
    std::vector<std::uint8_t> solo;
    std::vector<std::uint8_t> effective;
    bool anySolo = false;
};
