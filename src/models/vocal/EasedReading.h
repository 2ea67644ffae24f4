#pragma once

// A stage's gain as a display reads it: each read eases it 4 % of the way back to 1, so that a stage that stops
// running shows its last reduction fading towards 0 dB over successive reads.
struct EasedReading
{
    float gain = 1.0f;

    float take()
    {
        const float reading = gain;
        gain += (1.0f - gain) * 0.04f;
        return reading;
    }
};
