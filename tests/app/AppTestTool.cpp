// A tool for the tests of the running program:
//   qor_app_test_tool encode-state FILE.xml        prints the state as "standalone.xml" keeps it (base64)
//   qor_app_test_tool decode-state standalone.xml  prints the saved processor state as XML
//   qor_app_test_tool jack-tone HZ AMPLITUDE SECONDS [RIGHT_AMPLITUDE]
//       plays a tone into the program's JACK inputs (the right one at its own amplitude when given) and prints the
//       level at HZ of what its outputs give back, in dB relative to each input's tone: "left_db right_db"

#include <jack/jack.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <cmath>
#include <iostream>
#include <thread>
#include <vector>

namespace
{

// Shared between the main thread and JACK's process thread. The main thread fills in the ports,
// amplitudes and buffers before activation; after that the two sides communicate through the
// atomics.
struct Probe
{
    jack_client_t* client = nullptr;
    jack_port_t* outs[2] = {};
    jack_port_t* ins[2] = {};
    double phaseStep = 0;
    double phase = 0;
    float amplitude[2] = {};
    std::vector<float> recorded[2];
    std::atomic<size_t> written{0};
    std::atomic<bool> serverGone{false};
    size_t capacity = 0;
};

// Runs on JACK's real-time thread, so it only computes and copies into buffers allocated
// beforehand. The phase carries over from block to block, which keeps the tone continuous.
int processProbe(jack_nframes_t frames, void* arg)
{
    auto& probe = *static_cast<Probe*>(arg);
    auto* left = static_cast<float*>(jack_port_get_buffer(probe.outs[0], frames));
    auto* right = static_cast<float*>(jack_port_get_buffer(probe.outs[1], frames));
    for (jack_nframes_t i = 0; i < frames; ++i)
    {
        const auto wave = static_cast<float>(std::sin(probe.phase));
        left[i] = probe.amplitude[0] * wave;
        right[i] = probe.amplitude[1] * wave;
        probe.phase += probe.phaseStep;
    }
    const size_t at = probe.written.load();
    // Takes only what still fits: with capacity 96000 and 95900 written, a block of 256 frames
    // stores 100. After that the count is 0, and the tone goes on playing without being recorded.
    const size_t count = std::min<size_t>(frames, probe.capacity - at);
    for (int c = 0; c < 2; ++c)
    {
        const auto* in = static_cast<const float*>(jack_port_get_buffer(probe.ins[c], frames));
        std::copy(in, in + count, probe.recorded[c].begin() + static_cast<long>(at));
    }
    // Published after both channels are copied, so a reader that sees the new count also finds the
    // samples behind it.
    probe.written.store(at + count);
    return 0;
}

// Amplitude of the component at hz by projection onto a Hann-windowed sine and cosine.
double amplitudeAt(const std::vector<float>& signal, size_t start, size_t length, double hz, double rate)
{
    double re = 0, im = 0, windowSum = 0;
    for (size_t i = 0; i < length; ++i)
    {
        // The window fades both ends to zero, which limits the error when the stretch doesn't hold
        // a whole number of periods.
        const double w = 0.5 - 0.5 * std::cos(2 * juce::MathConstants<double>::pi * static_cast<double>(i) /
                                              static_cast<double>(length - 1));
        const double angle = 2 * juce::MathConstants<double>::pi * hz * static_cast<double>(i) / rate;
        re += w * signal[start + i] * std::cos(angle);
        im += w * signal[start + i] * std::sin(angle);
        windowSum += w;
    }
    // Combining both projections makes the result independent of the signal's phase. A matching
    // sine averages half its amplitude in the product, hence the 2: amplitude 0.5 with a window
    // sum of 1000 projects to about 250, and 2 * 250 / 1000 gives 0.5 back.
    return 2 * std::sqrt(re * re + im * im) / windowSum;
}

// The result becomes the exit code: 0 when levels were printed, 2 without a server or activation,
// 3 when the ports can't be connected, 4 when the server goes away while recording.
int jackTone(double hz, float leftAmplitude, float rightAmplitude, double seconds)
{
    Probe probe;
    // JackNoStartServer makes this fail when no server is running, where JACK might otherwise
    // launch one.
    probe.client = jack_client_open("qor-probe", JackNoStartServer, nullptr);
    if (probe.client == nullptr)
    {
        std::cerr << "no JACK server\n";
        return 2;
    }
    const double rate = jack_get_sample_rate(probe.client);
    probe.phaseStep = 2 * juce::MathConstants<double>::pi * hz / rate;
    probe.amplitude[0] = leftAmplitude;
    probe.amplitude[1] = rightAmplitude;
    // At 48000 Hz, 2 seconds make 96000 samples per channel. The buffers get their full size here
    // because the process callback must not allocate.
    probe.capacity = static_cast<size_t>(seconds * rate);
    for (auto& channel : probe.recorded)
        channel.assign(probe.capacity, 0.0f);
    const char* outNames[] = {"tone_1", "tone_2"};
    const char* inNames[] = {"back_1", "back_2"};
    for (int c = 0; c < 2; ++c)
    {
        probe.outs[c] = jack_port_register(probe.client, outNames[c], JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0);
        probe.ins[c] = jack_port_register(probe.client, inNames[c], JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
    }
    // Both callbacks are set before activation, as JACK doesn't accept them on an active client.
    jack_set_process_callback(probe.client, processProbe, &probe);
    // A server that goes away mid-recording must not leave the probe waiting for ever.
    jack_on_shutdown(
        probe.client, [](void* arg) { static_cast<Probe*>(arg)->serverGone.store(true); }, &probe);
    // Recording starts with activation, so the time spent connecting below counts towards SECONDS.
    // The measurement uses the second half, so connecting has to be finished within the first.
    if (jack_activate(probe.client) != 0)
        return 2;
    for (int c = 0; c < 2; ++c)
    {
        const auto n = std::to_string(c + 1);
        const auto in = "Qor PLIX:in_" + n;
        const auto out = "Qor PLIX:out_" + n;
        // The program's client may still be on its way to active; connections wait for that.
        int toProgram = -1, fromProgram = -1;
        // Up to 100 tries 50 ms apart, about 5 seconds per channel. Each direction is retried only
        // until it succeeds, because JACK returns an error for a connection that already exists.
        for (int attempt = 0; attempt < 100 && (toProgram != 0 || fromProgram != 0); ++attempt)
        {
            if (toProgram != 0)
                toProgram = jack_connect(probe.client, jack_port_name(probe.outs[c]), in.c_str());
            if (fromProgram != 0)
                fromProgram = jack_connect(probe.client, out.c_str(), jack_port_name(probe.ins[c]));
            if (toProgram != 0 || fromProgram != 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        if (toProgram != 0 || fromProgram != 0)
        {
            std::cerr << "cannot connect to the program's ports (" << toProgram << ", " << fromProgram << ")\n";
            return 3;
        }
    }
    while (probe.written.load() < probe.capacity)
    {
        if (probe.serverGone.load())
        {
            std::cerr << "the JACK server went away\n";
            return 4;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // Ends the process callback before the recording is read.
    jack_deactivate(probe.client);
    jack_client_close(probe.client);

    // The last half of the recording, after the connections and the program's smoothing have settled.
    const size_t length = probe.capacity / 2;
    for (int c = 0; c < 2; ++c)
    {
        const double level = amplitudeAt(probe.recorded[c], probe.capacity - length, length, hz, rate);
        // Relative to the tone sent on that channel: 0.25 coming back from 0.5 prints about -6 dB.
        // Silence prints -200 instead of minus infinity.
        std::cout << juce::Decibels::gainToDecibels(level / probe.amplitude[c], -200.0) << (c == 0 ? " " : "\n");
    }
    return 0;
}

int encodeState(const juce::File& file)
{
    const auto xml = juce::parseXML(file);
    if (xml == nullptr)
        return 2;
    juce::MemoryBlock block;
    // Wraps the XML in JUCE's binary header, which getXmlFromBinary expects when decoding.
    juce::AudioProcessor::copyXmlToBinary(*xml, block);
    // JUCE's own text encoding, with the size in front, and not standard Base64;
    // fromBase64Encoding is its counterpart.
    std::cout << block.toBase64Encoding() << "\n";
    return 0;
}

// Returns 2 when the file can't be parsed as XML, 3 when the state entry can't be decoded, and 1
// when there is no such entry.
int decodeState(const juce::File& file)
{
    const auto settings = juce::parseXML(file);
    if (settings == nullptr)
        return 2;
    // The first matching entry decides the result; a later one isn't tried if it fails to decode.
    for (const auto* value : settings->getChildWithTagNameIterator("VALUE"))
        if (value->getStringAttribute("name") == "filterState")
        {
            juce::MemoryBlock block;
            if (!block.fromBase64Encoding(value->getStringAttribute("val")))
                return 3;
            if (const auto xml =
                    juce::AudioProcessor::getXmlFromBinary(block.getData(), static_cast<int>(block.getSize())))
            {
                std::cout << xml->toString() << "\n";
                return 0;
            }
            return 3;
        }
    return 1;
}

} // namespace

int main(int argc, char** argv)
{
    const juce::String command = argc > 1 ? argv[1] : "";
    // Resolved against the working directory because juce::File expects absolute paths; an
    // absolute argument is kept as it is.
    if (command == "encode-state" && argc == 3)
        return encodeState(juce::File::getCurrentWorkingDirectory().getChildFile(argv[2]));
    if (command == "decode-state" && argc == 3)
        return decodeState(juce::File::getCurrentWorkingDirectory().getChildFile(argv[2]));
    if (command == "jack-tone" && (argc == 5 || argc == 6))
    {
        const auto left = static_cast<float>(std::atof(argv[3]));
        // With no fifth argument, the right channel plays at the left one's amplitude.
        const auto right = argc == 6 ? static_cast<float>(std::atof(argv[5])) : left;
        return jackTone(std::atof(argv[2]), left, right, std::atof(argv[4]));
    }
    std::cerr << "usage: qor_app_test_tool encode-state FILE | decode-state FILE | "
                 "jack-tone HZ AMPLITUDE SECONDS [RIGHT_AMPLITUDE]\n";
    return 2;
}
