/*
 * Gives each menu command one number, under which CommandFrame stores the enabled and checked
 * state of an entry and DispatchCommand passes the choice from a frame to its parents. The values
 * must stay distinct, since two commands sharing a number would share their state and their
 * handler. The blocks of the main frame and of the spectrum frames interleave, so a range test on
 * the number does not tell which frame a command belongs to.
 */
#pragma once
// Command ids: fixed numbers, because batch files, tool bars and the toolkit's
// standard ids meet on them.
namespace kiv {

// Main frame.
inline constexpr int kIdNotebook = 1000;
inline constexpr int kIdExecute = 1001;
inline constexpr int kIdExit = 1002;
inline constexpr int kIdSpectrumMenu = 1003;
inline constexpr int kIdSpectrumLoad = 1004;
// A constant named kIdReserved carries its own number in its name and keeps that number occupied;
// do not give it to a new command.
inline constexpr int kIdReserved1006 = 1006;  // not implemented
inline constexpr int kIdPrintPage = 1007;
inline constexpr int kIdReserved1008 = 1008;  // not implemented
inline constexpr int kIdEditTextFile = 1010;
// The main frame continues here after a jump, because the component commands and the first
// settings commands of the spectrum frames take the numbers from 1012 to 1046.
inline constexpr int kIdSettingsEvaluate = 1048;
inline constexpr int kIdEvaluationMode = 1049;
inline constexpr int kIdFitParameters = 1050;
inline constexpr int kIdPeakPositioning = 1051;
inline constexpr int kIdUncertaintyMode = 1052;
inline constexpr int kIdUncertaintyPercentage = 1053;
inline constexpr int kIdSettingsGeneral = 1054;
inline constexpr int kIdDatafileType = 1055;
inline constexpr int kIdBatchfileType = 1056;
inline constexpr int kIdReserved1057 = 1057;  // not implemented
inline constexpr int kIdConfirmationLevel = 1058;
inline constexpr int kIdColours = 1059;  // not implemented
inline constexpr int kIdAbout = 1066;
// Lies among the numbers of the Spectrum menu, between kIdSavePeaks and kIdExportPlot, although it
// is a main frame command.
inline constexpr int kIdMainToolBar = 1109;
inline constexpr int kIdFitMethod = 1140;
// CommandFrame keeps one checked flag per id, so checking one method does not uncheck the other;
// the caller has to clear it.
inline constexpr int kIdFitMethodPowell = 1141;
inline constexpr int kIdFitMethodLevenbergMarquardt = 1142;
inline constexpr int kIdPowellTolerance = 1143;

// Spectrum frames: Component menu.
inline constexpr int kIdAdvance = 1012;
// The component commands fill 1012 to 1038 without a gap, so a further one needs a number from
// elsewhere.
inline constexpr int kIdRoot = 1013;
inline constexpr int kIdNext = 1014;
inline constexpr int kIdLast = 1015;
inline constexpr int kIdPrevious = 1016;
inline constexpr int kIdSelectComponent = 1017;
inline constexpr int kIdChange = 1018;
inline constexpr int kIdNewComponent = 1019;
inline constexpr int kIdDeleteComponent = 1020;
inline constexpr int kIdLabel = 1021;
inline constexpr int kIdAdjust = 1022;
inline constexpr int kIdBackground = 1023;
inline constexpr int kIdPeak = 1024;
inline constexpr int kIdConvolver = 1025;
inline constexpr int kIdMultiLine = 1026;
inline constexpr int kIdTail = 1027;
inline constexpr int kIdSubtract = 1028;
inline constexpr int kIdLink = 1029;
inline constexpr int kIdLinkConvolver = 1030;
inline constexpr int kIdLinkMultiLine = 1031;
inline constexpr int kIdLinkParameter = 1032;
inline constexpr int kIdLinkTail = 1033;
inline constexpr int kIdComponentPrintMenu = 1034;
inline constexpr int kIdComponentPreview = 1035;
inline constexpr int kIdComponentPrint = 1036;
inline constexpr int kIdComponentSetup = 1037;
inline constexpr int kIdComponentPlot = 1038;

// Spectrum frames: Settings menu.
inline constexpr int kIdDisplay = 1040;
inline constexpr int kIdMarker = 1041;
inline constexpr int kIdTextMode = 1042;
inline constexpr int kIdAllComponents = 1043;
inline constexpr int kIdZoom = 1044;
inline constexpr int kIdAxisMode = 1045;
inline constexpr int kIdAxisRange = 1046;
// Second block of the Settings menu; the numbers from 1048 to 1059 in between belong to the main
// frame.
inline constexpr int kIdXps = 1060;
inline constexpr int kIdAdjustXEnergy = 1061;
inline constexpr int kIdSelectXEnergy = 1062;
inline constexpr int kIdBindingEnergyScale = 1063;
inline constexpr int kIdConfigureXSource = 1064;

// Spectrum frames: Spectrum menu.
inline constexpr int kIdClone = 1068;
inline constexpr int kIdCorrect = 1069;
inline constexpr int kIdDeadtime = 1070;
inline constexpr int kIdDeadtimeLinear = 1071;
inline constexpr int kIdDeadtimeExponential = 1072;
inline constexpr int kIdDeconvolve = 1073;
inline constexpr int kIdVanCittertDifference = 1074;
inline constexpr int kIdVanCittertRatio = 1075;
inline constexpr int kIdDeconvolveFourier = 1076;
inline constexpr int kIdEnergyScale = 1077;
inline constexpr int kIdEnergyAdjust = 1078;
inline constexpr int kIdEnergyCalibrate = 1079;
inline constexpr int kIdSmooth = 1080;
inline constexpr int kIdSmoothQuadraticClassic = 1081;
inline constexpr int kIdSmoothQuadraticWindowed = 1082;
inline constexpr int kIdSmoothFourier = 1083;
inline constexpr int kIdSmoothSpline = 1084;
inline constexpr int kIdTransmission = 1085;
inline constexpr int kIdTransmissionExponential = 1086;
inline constexpr int kIdDataset = 1089;
inline constexpr int kIdSelectDataset = 1090;
inline constexpr int kIdRemoveDataset = 1091;
inline constexpr int kIdEvaluate = 1092;
inline constexpr int kIdExclude = 1093;
inline constexpr int kIdFit = 1094;
inline constexpr int kIdReserved1095 = 1095;  // not implemented
inline constexpr int kIdSpectrumPrintMenu = 1096;
inline constexpr int kIdReserved1097 = 1097;  // not implemented
inline constexpr int kIdPrintSpectrum = 1098;
inline constexpr int kIdReserved1099 = 1099;  // not implemented
inline constexpr int kIdSaveMenu = 1100;
inline constexpr int kIdSaveComponents = 1102;
inline constexpr int kIdSaveParameters = 1103;
inline constexpr int kIdSavePeaks = 1104;
inline constexpr int kIdExportPlot = 1110;
// Grouped here by number only. If a spectrum frame receives it and HandleCommand answers false,
// DispatchCommand offers it to the parent.
inline constexpr int kIdSelectSpectrum = 1130;  // File|Spectrum|Select... of the main frame
inline constexpr int kIdSaveModel = 1131;

// Spectrum frames: quantification.
inline constexpr int kIdAssign = 1180;
inline constexpr int kIdQuantSettings = 1181;
inline constexpr int kIdQuantAllRegions = 1182;
inline constexpr int kIdSaveQuant = 1183;
inline constexpr int kIdQuantPanel = 1184;

// The toolkit's standard ids.
inline constexpr int kIdOpen = 5000;
// These values have to equal the toolkit's own. Nothing in this header checks that, so a changed
// number would still compile but no longer match.
inline constexpr int kIdClose = 5001;
inline constexpr int kIdSave = 5003;
inline constexpr int kIdSaveAs = 5004;
inline constexpr int kIdUndo = 5007;
inline constexpr int kIdRedo = 5008;
// Distinct from kIdPrintPage, kIdComponentPrint and kIdPrintSpectrum, which are separate commands
// with their own state.
inline constexpr int kIdPrint = 5010;  // "P&lot" in spectrum frames
inline constexpr int kIdPrintSetup = 5011;
inline constexpr int kIdPreview = 5012;
inline constexpr int kIdCut = 5030;
inline constexpr int kIdCopy = 5031;
inline constexpr int kIdPaste = 5032;

// Batch menu.
inline constexpr int kIdBatchNew = 5091;
// The batch commands are the program's own although they lie above 5000, so a test for 5000 and up
// does not single out the toolkit's ids.
inline constexpr int kIdBatchAppend = 5092;
inline constexpr int kIdBatchClose = 5093;
inline constexpr int kIdBatchExecute = 5094;
inline constexpr int kIdBatchRemark = 5095;
inline constexpr int kIdBatchDemoMode = 5096;
inline constexpr int kIdBatchLogMode = 5097;

}  // namespace kiv
