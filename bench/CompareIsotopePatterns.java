// CDK's IsotopePatternGenerator on the formulas given, timed as
// pattern_bench times ours: the formula parsed once, then patterns at a
// cut-off of 0.1 % of the largest peak, for SECONDS after a warm-up of the
// same length. Prints per formula: the formula, microseconds a pattern with
// peaks merged to unit resolution (as ours, by nominal mass), the number of
// those peaks, and microseconds a pattern at CDK's own default resolution.
//
//   java -cp <cdk jars>:. CompareIsotopePatterns SECONDS FORMULA...
import org.openscience.cdk.formula.IsotopePatternGenerator;
import org.openscience.cdk.interfaces.IMolecularFormula;
import org.openscience.cdk.silent.SilentChemObjectBuilder;
import org.openscience.cdk.tools.manipulator.MolecularFormulaManipulator;

public final class CompareIsotopePatterns {
  private static volatile Object sink;

  private static double MicrosecondsEach(IMolecularFormula formula, Double resolution, double seconds) {
    for (int round = 0; ; ++round) {
      long calls = 0;
      final long start = System.nanoTime();
      final long end = start + (long) (seconds * 1e9);
      long now;
      do {
        IsotopePatternGenerator generator = new IsotopePatternGenerator(0.001);
        if (resolution != null) generator.setMinResolution(resolution);
        sink = generator.getIsotopes(formula);
        ++calls;
        now = System.nanoTime();
      } while (now < end);
      // The first round warms the JIT up and is not counted.
      if (round == 1) return (now - start) / 1e3 / calls;
    }
  }

  public static void main(String[] args) {
    final double seconds = Double.parseDouble(args[0]);
    for (int i = 1; i < args.length; ++i) {
      IMolecularFormula formula =
          MolecularFormulaManipulator.getMolecularFormula(args[i], SilentChemObjectBuilder.getInstance());
      int peaks = new IsotopePatternGenerator(0.001).setMinResolution(0.5).getIsotopes(formula).getNumberOfIsotopes();
      double unit = MicrosecondsEach(formula, 0.5, seconds);
      double fine = MicrosecondsEach(formula, null, seconds);
      System.out.printf("%s\t%.3f\t%d\t%.3f%n", args[i], unit, peaks, fine);
    }
  }
}
