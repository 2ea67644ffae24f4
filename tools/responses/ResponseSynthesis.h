#pragma once

#include <array>
#include <cstdint>
#include <vector>

// The built-in responses: rooms and ambiences first, then halls, plates and chambers, at 44100 Hz.
enum class SpaceKind
{
    room,
    ambience,
    chamber,
    hall,
    plate,
    cathedral,
};

struct SpaceDesign
{
    SpaceKind kind = SpaceKind::room;
    int length = 0;          // samples, the tail is down 60 dB here
    double preDelayMs = 0.0; // until the first reflection
    double buildUpMs = 0.0;  // the tail's rise
    int reflections = 0;     // discrete early reflections
    double reflectionSpanMs = 0.0;
    std::array<double, 4> bandDecay{}; // decay time of each band relative to the lowest (treble dies sooner)
    std::array<double, 4> bandGain{};  // tone of the tail, by band
    double width = 1.0;                // 1: independent channels; less: partly shared noise
    double decayCurve = 1.0;           // 1: straight in dB; above 1: a slower start, the same end
    double norm = 4.0;                 // L2 norm of each channel
    std::uint64_t seed = 1;
};

constexpr double responseRate = 44100.0;

// The designs of the 25 responses in their stored order.
std::vector<SpaceDesign> builtInDesigns();

struct StereoResponse
{
    std::vector<float> left;
    std::vector<float> right;
};

StereoResponse synthesise(const SpaceDesign& design);
