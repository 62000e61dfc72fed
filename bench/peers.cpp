// The module beside the flangers Debian ships as LADSPA plug-ins, in one
// process on one core: the same noise, the same blocks, rounds interleaved.
//
// The module is loaded from its bundle and driven through the processor's
// process, as a host does: per block a change list with nothing in it
// (fixed settings) or a point at offset 0 for each changing parameter. The
// peers get the same treatment through their ports. The calling thread keeps
// the default floating-point setting, as a host's thread that does not flush
// denormals. Besides the blocks, each round times the creation and
// activation of one more instance of every peer.
//
// usage: sweepcomb_peers [--bundle PATH] [--ladspa DIR] [--rounds N] [--json]
//                        [--module-only] [--block N] [--mode MODE]
//                        [--compare PATH] [--stereo [--stereo-bundle PATH]]
// MODE is fixed, rate, feedback, amount or all. Prints ns per sample and
// each peer's time over the module's (its throughput ratio) per block size
// and mode. --module-only, --block and --mode narrow the run, e.g. for an
// instruction count under callgrind; --compare adds a second build of the
// module (its bundle at PATH) as one more peer, to time a change against
// the same interleaved rounds. --stereo adds the stereo module (the same
// noise on both channels, its defaults for the stereo controls) and a pair
// of DJ Flanger instances, one per channel, and prints the stereo module's
// time per stereo frame over the mono module's per sample, whose goal is at
// most 2.
//
// Every figure is a median over the rounds, and every ratio the median of
// the ratios taken round by round, so that the machine's speed, which moves
// from one second to the next, cancels out of them. Within a round the peers
// of each case take turns in a rotating order: the one that runs first in a
// case was measured 3 to 4 % faster than the same code run second, which a
// fixed order turned into a bias of one peer against the other.
#include <sched.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bench/peer.h"

namespace peers {

const char* modeName(Mode m) {
    switch (m) {
        case Mode::fixed: return "fixed";
        case Mode::rate: return "rate";
        case Mode::feedback: return "feedback";
        case Mode::amount: return "amount";
        case Mode::all: return "all";
    }
    return "?";
}

bool modeOfName(const std::string& s, Mode* m) {
    for (Mode c : modes) {
        if (s == modeName(c)) {
            *m = c;
            return true;
        }
    }
    return false;
}

}  // namespace peers

namespace {

using namespace peers;

constexpr int blockSizes[] = {1, 8, 32, 256, 4096};
constexpr std::size_t runSamples = 1u << 17;  // per timed run: ~2.7 s of audio
constexpr std::size_t noiseSamples = 1u << 16;
constexpr int instancesPerRound = 16;

// One block size and mode for every peer: per round, each peer's ns per
// sample.
struct Case {
    int block;
    Mode mode;
    std::vector<std::vector<double>> ns;  // [peer][round]
};

double timeRun(Peer& peer, const Case& c, const std::vector<float>& noise, std::vector<float>& out) {
    const auto start = std::chrono::steady_clock::now();
    std::size_t pos = 0;
    bool odd = false;
    for (std::size_t done = 0; done < runSamples; done += static_cast<std::size_t>(c.block)) {
        peer.run(noise.data() + pos, out.data(), c.block, c.mode, odd);
        odd = !odd;
        pos = (pos + static_cast<std::size_t>(c.block)) % noiseSamples;
    }
    const auto end = std::chrono::steady_clock::now();
    return std::chrono::duration<double, std::nano>(end - start).count() / static_cast<double>(runSamples);
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 == 1 ? v[n / 2] : 0.5 * (v[n / 2 - 1] + v[n / 2]);
}

// The median over the rounds of peer's figure over peer base's (the module's
// by default).
double pairedRatio(const std::vector<std::vector<double>>& ns, std::size_t peer, std::size_t base = 0) {
    std::vector<double> r;
    for (std::size_t i = 0; i < ns[peer].size(); ++i) r.push_back(ns[peer][i] / ns[base][i]);
    return median(r);
}

std::size_t peerNamed(const std::vector<std::unique_ptr<Peer>>& peers, const std::string& name) {
    for (std::size_t p = 0; p < peers.size(); ++p) {
        if (peers[p]->name == name) return p;
    }
    return peers.size();
}

std::string jsonName(const std::string& s) {
    std::string o;
    for (char ch : s) o += ch == '"' ? '\'' : ch;
    return o;
}

struct Options {
    std::string bundle = SWEEPCOMB_BUNDLE_PATH;
    std::string ladspaDir = "/usr/lib/ladspa";
    int rounds = 41;
    bool json = false, moduleOnly = false;
    int onlyBlock = 0;
    bool oneMode = false;
    Mode mode = Mode::fixed;
    std::string compare;
    bool stereo = false;
    std::string stereoBundle = SWEEPCOMB_STEREO_BUNDLE_PATH;
};

bool parse(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const bool more = i + 1 < argc;
        if (a == "--bundle" && more) {
            o.bundle = argv[++i];
        } else if (a == "--ladspa" && more) {
            o.ladspaDir = argv[++i];
        } else if (a == "--rounds" && more) {
            o.rounds = std::max(1, std::atoi(argv[++i]));
        } else if (a == "--json") {
            o.json = true;
        } else if (a == "--module-only") {
            o.moduleOnly = true;
        } else if (a == "--block" && more) {
            o.onlyBlock = std::clamp(std::atoi(argv[++i]), 1, 4096);
        } else if (a == "--mode" && more && modeOfName(argv[i + 1], &o.mode)) {
            o.oneMode = true;
            ++i;
        } else if (a == "--compare" && more) {
            o.compare = argv[++i];
        } else if (a == "--stereo") {
            o.stereo = true;
        } else if (a == "--stereo-bundle" && more) {
            o.stereoBundle = argv[++i];
        } else {
            return false;
        }
    }
    return true;
}

void printText(const Options& o, const std::vector<std::unique_ptr<Peer>>& peers, const std::vector<Case>& cases,
               const std::vector<std::vector<double>>& inst) {
    std::printf(
        "ns per sample at 48 kHz, median of %d interleaved rounds on one core; (x): the peer's time over\n"
        "sweepcomb's, i.e. how many times sweepcomb's throughput, the median of the rounds' ratios\n\n",
        o.rounds);
    std::printf("%-28s %5s", "", "block");
    std::vector<Mode> shown;
    for (Mode m : modes) {
        if (!o.oneMode || m == o.mode) shown.push_back(m);
    }
    for (Mode m : shown) std::printf("  %-15s", modeName(m));
    std::printf("\n");
    for (int b : o.onlyBlock != 0 ? std::vector<int>{o.onlyBlock}
                                  : std::vector<int>(std::begin(blockSizes), std::end(blockSizes))) {
        for (std::size_t p = 0; p < peers.size(); ++p) {
            std::printf("%-28s %5d", peers[p]->name.c_str(), b);
            for (const Case& c : cases) {
                if (c.block != b) continue;
                if (p == 0) {
                    std::printf("  %6.2f         ", median(c.ns[p]));
                } else {
                    std::printf("  %6.2f (%5.2fx)", median(c.ns[p]), pairedRatio(c.ns, p));
                }
            }
            std::printf("\n");
        }
    }
    const std::size_t st = peerNamed(peers, "sweepcomb stereo"), pair = peerNamed(peers, "DJ Flanger x2");
    if (st < peers.size()) {
        std::printf(
            "\nsweepcomb stereo per frame over sweepcomb per sample (goal: at most 2.00), and DJ Flanger x2's\n"
            "time over the stereo module's:\n");
        for (const Case& c : cases) {
            std::printf("  %5d  %-9s  %5.2f", c.block, modeName(c.mode), pairedRatio(c.ns, st));
            if (pair < peers.size()) std::printf("  (DJ Flanger x2: %5.2fx)", pairedRatio(c.ns, pair, st));
            std::printf("\n");
        }
    }
    std::printf("\none more instance, created and activated: ns\n");
    for (std::size_t p = 0; p < peers.size(); ++p) {
        std::printf("%-28s %9.0f", peers[p]->name.c_str(), median(inst[p]));
        if (p > 0) std::printf(" (%5.2fx)", pairedRatio(inst, p));
        std::printf("\n");
    }
}

void printJson(const Options& o, const std::vector<std::unique_ptr<Peer>>& peers, const std::vector<Case>& cases,
               const std::vector<std::vector<double>>& inst) {
    std::printf("{\"rounds\": %d, \"cases\": [\n", o.rounds);
    const char* sep = "";
    for (const Case& c : cases) {
        for (std::size_t p = 0; p < peers.size(); ++p) {
            std::printf(
                "%s  {\"peer\": \"%s\", \"block\": %d, \"mode\": \"%s\", \"ns_per_sample\": %.4f, "
                "\"ratio\": %.4f}",
                sep, jsonName(peers[p]->name).c_str(), c.block, modeName(c.mode), median(c.ns[p]),
                p == 0 ? 1.0 : pairedRatio(c.ns, p));
            sep = ",\n";
        }
    }
    std::printf("\n], \"instances\": [\n");
    sep = "";
    for (std::size_t p = 0; p < peers.size(); ++p) {
        std::printf("%s  {\"peer\": \"%s\", \"ns\": %.1f, \"ratio\": %.4f}", sep, jsonName(peers[p]->name).c_str(),
                    median(inst[p]), p == 0 ? 1.0 : pairedRatio(inst, p));
        sep = ",\n";
    }
    std::printf("\n]}\n");
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    if (!parse(argc, argv, o)) {
        std::fprintf(stderr,
                     "usage: %s [--bundle PATH] [--ladspa DIR] [--rounds N] [--json] [--module-only] [--block N] "
                     "[--mode fixed|rate|feedback|amount|all] [--compare PATH] [--stereo [--stereo-bundle PATH]]\n",
                     argv[0]);
        return 2;
    }

    // One core for the whole run: the one we started on.
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(sched_getcpu(), &one);
    sched_setaffinity(0, sizeof one, &one);

    std::string error;
    std::vector<std::unique_ptr<Peer>> peers;
    std::vector<std::string> modules = {o.bundle};
    if (!o.compare.empty()) modules.push_back(o.compare);
    for (const std::string& m : modules) {
        auto p = loadModule(m, error);
        if (!p) {
            std::fprintf(stderr, "sweepcomb_peers: %s: %s\n", m.c_str(), error.c_str());
            return 1;
        }
        if (peers.size() == 1) p->name = "sweepcomb at --compare";
        peers.push_back(std::move(p));
    }
    if (o.stereo) {
        auto p = loadModule(o.stereoBundle, error, 2);
        if (!p) {
            std::fprintf(stderr, "sweepcomb_peers: %s: %s\n", o.stereoBundle.c_str(), error.c_str());
            return 1;
        }
        peers.push_back(std::move(p));
    }
    for (int i = 0; !o.moduleOnly && i < ladspaChoiceCount(); ++i) {
        auto p = loadLadspa(o.ladspaDir, i, error);
        if (!p) {
            std::fprintf(stderr, "sweepcomb_peers: %s (scripts/install-deps dsp)\n", error.c_str());
            return 1;
        }
        if (o.stereo && p->name == "DJ Flanger") {
            auto left = loadLadspa(o.ladspaDir, i, error);
            auto right = left ? loadLadspa(o.ladspaDir, i, error) : nullptr;
            if (!right) {
                std::fprintf(stderr, "sweepcomb_peers: %s\n", error.c_str());
                return 1;
            }
            peers.push_back(pairOf(std::move(left), std::move(right)));
        }
        peers.push_back(std::move(p));
    }

    std::vector<float> noise(noiseSamples + 4096);
    std::mt19937 rng(1);
    std::uniform_real_distribution<float> dist(-0.5f, 0.5f);
    for (float& v : noise) v = dist(rng);
    std::vector<float> out(4096);

    std::vector<Case> cases;
    for (int b : o.onlyBlock != 0 ? std::vector<int>{o.onlyBlock}
                                  : std::vector<int>(std::begin(blockSizes), std::end(blockSizes))) {
        for (Mode m : modes) {
            if (!o.oneMode || m == o.mode) cases.push_back({b, m, std::vector<std::vector<double>>(peers.size())});
        }
    }
    std::vector<std::vector<double>> inst(peers.size());
    const std::size_t np = peers.size();
    // One untimed round first (page faults, caches, branch history).
    for (const Case& c : cases) {
        for (auto& p : peers) timeRun(*p, c, noise, out);
    }
    for (auto& p : peers) {
        p->addInstance();
        p->dropInstances();
    }
    for (int r = 0; r < o.rounds; ++r) {
        for (Case& c : cases) {
            for (std::size_t k = 0; k < np; ++k) {
                const std::size_t p = (k + static_cast<std::size_t>(r)) % np;
                c.ns[p].push_back(timeRun(*peers[p], c, noise, out));
            }
        }
        // One more instance of each peer in turn, the order rotating with
        // every instance, after one untimed each: the blocks before leave
        // the code and data of a creation cold, for whichever came first.
        for (auto& p : peers) {
            p->addInstance();
            p->dropInstances();
        }
        std::vector<double> total(np, 0.0);
        for (int i = 0; i < instancesPerRound; ++i) {
            for (std::size_t k = 0; k < np; ++k) {
                const std::size_t p = (k + static_cast<std::size_t>(i + r)) % np;
                total[p] += peers[p]->addInstance();
            }
        }
        for (std::size_t p = 0; p < np; ++p) {
            peers[p]->dropInstances();
            inst[p].push_back(total[p] / instancesPerRound);
        }
    }

    if (o.json) {
        printJson(o, peers, cases, inst);
    } else {
        printText(o, peers, cases, inst);
    }
    return 0;
}
