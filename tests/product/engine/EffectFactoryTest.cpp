/*
 * Checks the effect factory by id: what model 420 describes, how its rows convert between values
 * and normalised positions, and how unknown ids and rows are answered. The conversion functions
 * return -1000 for those, while the setters of a model return -1.
 */
#include "product/engine/EffectFactory.h"
#include "product/engine/QorPlixDSP.h"

#include <gtest/gtest.h>

namespace
{

TEST(EffectFactory, BuildsTheProcessorAndRefusesIdsWithoutAModel)
{
    const auto model = createEffectModel(420);
    ASSERT_NE(model, nullptr);
    EffectInfo info;
    model->describe(info);
    EXPECT_EQ(info.parameterCount, 45);
    EXPECT_EQ(info.kind, 6);
    EXPECT_FALSE(info.flag);
    EXPECT_EQ(info.latency, 4);
    // Compares addresses: the description must point at the factory's own table, not at a copy.
    EXPECT_EQ(info.parameters, effectParameterTable(420).data());
    EXPECT_EQ(effectParameterTable(420).size(), 45u);

    for (int id : {0, 416, 417, 422, -1})
    {
        EXPECT_EQ(createEffectModel(id), nullptr) << id;
        EXPECT_TRUE(effectParameterTable(id).empty()) << id;
    }
}

TEST(EffectFactory, ConvertsThroughTheRowTapers)
{
    EXPECT_NEAR(effectNormalisedToValue(420, 14, 0.5f), 7745.97f, 0.05f);
    // This row runs backwards: 10 is position 0 and -10 is position 1.
    EXPECT_FLOAT_EQ(effectValueToNormalised(420, 13, 10), 0.0f);
    EXPECT_FLOAT_EQ(effectValueToNormalised(420, 13, -10), 1.0f);
    EXPECT_FLOAT_EQ(effectValueToNormalised(420, 4, 0), 0.0f);
    EXPECT_FLOAT_EQ(effectNormalisedToValue(420, 44, 1), 0.0f);
    EXPECT_FLOAT_EQ(effectNormalisedToValue(420, 1, 0.7f), 2.0f);

    // Rows run from 0 to 44, so 45 is the first one past the end.
    for (const auto& [id, index] : {std::pair{416, 0}, {420, 45}, {420, -1}, {420, 10000}})
    {
        EXPECT_EQ(effectValueToNormalised(id, index, 1), -1000.0f) << id << " row " << index;
        EXPECT_EQ(effectNormalisedToValue(id, index, 1), -1000.0f) << id << " row " << index;
    }
}

TEST(EffectFactory, RowsOutsideTheProcessorTableDoNothing)
{
    const auto model = createEffectModel(420);
    EXPECT_EQ(model->setParameter(45, false, 1.0f), -1.0f);
    EXPECT_EQ(model->setParameter(10000, false, 1.0f), -1.0f);
    EXPECT_EQ(model->setParameterNormalised(-3, false, 1.0f), -1.0f);
    // A valid row returns its normalised position, not the value set: -18 below gives 0.5. That
    // keeps -1 free to mean a refused row.
    EXPECT_FLOAT_EQ(model->setParameter(QorPlixDSP::midSideMode, false, 1.0f), 1.0f) << "every row returns n";
    EXPECT_FLOAT_EQ(model->setParameter(QorPlixDSP::meterCalibration, false, -18.0f), 0.5f);
}

} // namespace
