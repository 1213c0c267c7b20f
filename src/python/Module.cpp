// The Python module kiv.
#include <pybind11/stl.h>

#include "Bindings.h"
#include "PythonSession.h"
#include "commands/SpectrumFrameModel.h"

namespace kivpy {

namespace {

// Puts a newline only before a line that follows some text, so {"a", "b"} gives "a\nb" with none
// at the end. Empty lines at the start leave no trace, because the text is still empty when the
// next one comes.
std::string Joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& l : lines) text += (text.empty() ? "" : "\n") + l;
    return text;
}

// The session's commands answer with the lines they had to say, and an empty list counts as
// success. Anything else becomes one BatchFailure holding all the lines, which the translator
// below raises in Python as BatchError.
void Check(const std::vector<std::string>& said) {
    if (!said.empty()) throw BatchFailure{Joined(said)};
}

// Turns the null of a session without a spectrum window into a BatchError, so the result readers
// can take a reference. The target is looked up on every call and not kept, because run, load or
// select may have changed it in between.
kiv::SpectrumFrameModel& Frame(PythonSession& s) {
    kiv::SpectrumFrameModel* f = s.SpectrumFrame();
    if (!f) throw BatchFailure{"No spectrum window is open"};
    return *f;
}

// os.fspath lets callers pass a str or a path object such as pathlib.Path. For other types it
// raises TypeError, which reaches Python unchanged.
std::string PathText(const py::object& path) {
    return py::cast<std::string>(py::module_::import("os").attr("fspath")(path));
}

}  // namespace

}  // namespace kivpy

using namespace kivpy;

PYBIND11_MODULE(kiv, m) {
    m.doc() =
        "Evaluation of electron spectra (XPS, UPS, Auger): the program's batch\n"
        "commands, readers and results from Python, spectra as numpy arrays.";
    // Both exception types are static because the translator is a lambda without captures and runs
    // long after this function has returned.
    static py::exception<BatchFailure> batchError(m, "BatchError");
    // With OSError as its base, a caller's ordinary "except OSError" catches it too.
    static py::exception<ReadFailure> readError(m, "ReadError", PyExc_OSError);
    // An exception that neither catch names leaves the lambda again, and pybind11 hands it to the
    // translators registered earlier. That is how the ValueError of Evaluate keeps its own type.
    py::register_exception_translator([](std::exception_ptr p) {
        try {
            if (p) std::rethrow_exception(p);
        } catch (const BatchFailure& e) {
            PyErr_SetString(batchError.ptr(), e.Message.c_str());
        } catch (const ReadFailure& e) {
            PyErr_SetString(readError.ptr(), e.Message.c_str());
        }
    });
    batchError.doc() = "A batch line was refused or failed; the message is the program's.";
    readError.doc() = "A spectrum file could not be read; the message says why.";

    // Commands go through Check and results through Frame. The results therefore follow the
    // target: after select, the next peaks or fit reads the newly chosen window.
    py::class_<PythonSession>(m, "Session", R"(A run of the program without windows, as kiv-batch has it.

Lines are recorded as usual (the Log page and kiv.log in the working
directory); result files go to the working directory.)")
        .def(py::init<>())
        .def(
            "run", [](PythonSession& s, const std::string& line) { Check(s.Run(line)); }, py::arg("line"),
            "Runs one batch line (e.g. 'Component|Change|New|1'); raises BatchError with the program's "
            "message when it is refused or fails.")
        .def(
            "run_file", [](PythonSession& s, const py::object& path) { Check(s.RunFile(PathText(path))); },
            py::arg("path"), "Runs a batch file on the target window; raises BatchError as run does.")
        .def(
            "load", [](PythonSession& s, const py::object& path) { Check(s.Load(PathText(path))); }, py::arg("path"),
            "Opens a spectrum file (File|Spectrum|Load...); its window (of a file of several regions: the last) "
            "becomes the target.")
        .def(
            "select",
            [](PythonSession& s, const py::object& which) {
                // Select takes text only, so the number 2 is passed as "2", just as if the caller
                // had given that string.
                Check(s.Select(py::isinstance<py::int_>(which) ? std::to_string(py::cast<long>(which))
                                                                : py::cast<std::string>(which)));
            },
            py::arg("window"), "Makes the open spectrum window N (counted from 1) or of that title the target.")
        .def("windows", &PythonSession::Titles, "The titles of the open spectrum windows, in the order select counts them.")
        .def(
            "spectrum", [](PythonSession& s) { return SpectrumOf(Frame(s)); },
            "The target window's current dataset: energy, counts, uncertainty, fitted, residual and "
            "components (label -> values) as numpy arrays, with scale and metadata.")
        .def(
            "peaks", [](PythonSession& s) { return PeaksOf(Frame(s)); }, "The peak report: one dict per peak.")
        .def(
            "parameters", [](PythonSession& s) { return ParametersOf(Frame(s)); },
            "Every parameter of the model: value, uncertainty, limits, fixed, link.")
        .def(
            "quantification", [](PythonSession& s) { return QuantificationOf(Frame(s)); },
            "The composition from the assigned peaks.")
        .def(
            "fit", [](PythonSession& s) { return FitOf(Frame(s)); },
            "The last fit: chi-square and the covariance of the free parameters (numpy array).")
        .def_property_readonly("log", [](const PythonSession& s) { return s.Page("Log"); }, "The Log page.")
        .def_property_readonly("printed", [](const PythonSession& s) { return s.Page("Print"); }, "The Print page.")
        .def_property_readonly("messages", &PythonSession::Messages, "The message boxes shown so far, one a line.");

    // Needs no Session: the file is read straight into Python values, and no window becomes the
    // target.
    m.def(
        "read", [](const py::object& path) { return ReadSpectra(PathText(path)); }, py::arg("path"),
        "Every region (and dataset) of a spectrum file as arrays and metadata; raises ReadError when the "
        "file cannot be read.");
    m.def(
        "evaluate",
        [](const py::object& model, const py::iterable& files, int jobs, const std::vector<std::string>& regions,
           double timeout, const py::object& summary, const py::object& keep) {
            // The iterable is walked once and turned into plain strings here, so a generator works
            // too. It has to happen before Evaluate, which gives up the GIL while the workers run
            // and must not touch Python objects then.
            std::vector<std::string> paths;
            // The loop yields a bare handle, while PathText wants an object; borrowing adds a
            // reference of its own and leaves the iterator's alone.
            for (const py::handle f : files) paths.push_back(PathText(py::reinterpret_borrow<py::object>(f)));
            // The model stays a Python object because Evaluate tells a list or tuple of lines from
            // a path by its type. For summary and keep, None selects a place in the temporary
            // folder.
            return Evaluate(model, paths, jobs, regions, timeout, summary, keep);
        },
        py::arg("model"), py::arg("files"), py::arg("jobs") = 1, py::arg("regions") = std::vector<std::string>{},
        py::arg("timeout") = 600.0, py::arg("summary") = py::none(), py::arg("keep") = py::none(),
        R"(Runs the batch file model (a path, or a list of its lines) on every spectrum
file, jobs at a time, as kiv-batch --jobs does, and answers the summary
rows: one dict per peak per spectrum (file, region, dataset, label, area,
...). Nothing is written unless asked: summary=PATH writes the table too,
keep=FOLDER keeps each spectrum's folder there. A spectrum that fails is
reported as a RuntimeWarning with its reasons.)");
}
