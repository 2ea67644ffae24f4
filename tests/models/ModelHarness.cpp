/*
 * Looks up a model's parameters by name and feeds it signals block by block, collecting the main
 * outputs. Nothing here prepares or resets the model, so its state carries over from one run to
 * the next.
 */
#include "ModelHarness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

namespace qor::test
{

int rowIndex(TEffect& model, std::string_view name)
{
    EffectInfo info;
    model.describe(info);
    for (int i = 0; i < info.parameterCount; ++i)
        if (name == info.parameters[i].name)
            return i;
    // ADD_FAILURE does not end the test, so the caller carries on with -1.
    ADD_FAILURE() << "no row named " << name;
    return -1;
}

void setRow(TEffect& model, std::string_view name, float value)
{
    model.setParameter(rowIndex(model, name), false, value);
}

std::vector<std::vector<float>> runModel(TEffect& model, const std::vector<std::vector<float>>& inputs,
                                         int sideChainCount)
{
    const int inputCount = static_cast<int>(inputs.size());
    // Three inputs with one side chain give two outputs.
    const int mainCount = inputCount - sideChainCount;
    // Rounds down to whole blocks, so a trailing partial block is dropped. There must be at least
    // one input, and none may be shorter than the first, whose length sets how much is read from
    // each.
    const size_t length = inputs.front().size() / blockSize * blockSize;
    std::vector<std::vector<float>> outputs(static_cast<size_t>(mainCount), std::vector<float>(length));
    std::vector<BlockBuffer> in(static_cast<size_t>(inputCount));
    std::vector<BlockBuffer> out(static_cast<size_t>(mainCount));
    for (size_t start = 0; start < length; start += blockSize)
    {
        for (size_t j = 0; j < in.size(); ++j)
            std::memcpy(in[j].data, inputs[j].data() + start, sizeof(in[j].data));
        model.process(out.data(), in.data(), sideChainCount);
        for (size_t k = 0; k < out.size(); ++k)
            std::memcpy(outputs[k].data() + start, out[k].data, sizeof(out[k].data));
    }
    return outputs;
}

std::vector<std::vector<float>> runConstant(TEffect& model, int channels, float level, double seconds,
                                            double sampleRate)
{
    // The fraction of a sample is cut off: 0.5 s at 44100 Hz gives 22050 samples, which runModel
    // then trims to whole blocks.
    const auto length = static_cast<size_t>(seconds * sampleRate);
    return runModel(model,
                    std::vector<std::vector<float>>(static_cast<size_t>(channels), std::vector<float>(length, level)));
}

} // namespace qor::test
